// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SearchSettingsFile.h"

#include "app/settings/SettingsFile.h"
#include "crawler/FetchAhead.h"

namespace {

const QString connectionsKey = QStringLiteral("search/connections");
const QString proxyKey = QStringLiteral("search/proxy");

bool SaveValue(const QString& key, const QVariant& value)
{
    const std::unique_ptr<QSettings> file = OpenSettingsFile();
    file->setValue(key, value);
    file->sync();
    return file->status() == QSettings::NoError;
}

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
    return SaveValue(connectionsKey, connections);
}

ProxySetting ReadProxySetting()
{
    ProxySetting setting;
    ParseProxySetting(OpenSettingsFile()->value(proxyKey).toString().toStdString(), &setting);
    return setting;
}

bool SaveProxySetting(const ProxySetting& setting)
{
    return SaveValue(proxyKey, QString::fromStdString(ProxySettingText(setting)));
}
