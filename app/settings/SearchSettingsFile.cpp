// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SearchSettingsFile.h"

#include "app/settings/SettingsFile.h"
#include "crawler/FetchAhead.h"

namespace {

const QString connectionsKey = QStringLiteral("search/connections");

}  // namespace

int ReadConnectionsSetting()
{
    bool isNumber = false;
    const int connections = OpenSettingsFile()->value(connectionsKey).toString().toInt(&isNumber);
    return isNumber && connections >= FewestConnections && connections <= MostConnections ? connections
                                                                                           : DefaultConnections;
}

bool SaveConnectionsSetting(int connections)
{
    const std::unique_ptr<QSettings> file = OpenSettingsFile();
    file->setValue(connectionsKey, connections);
    file->sync();
    return file->status() == QSettings::NoError;
}
