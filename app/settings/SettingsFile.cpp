// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsFile.h"

#include <QFile>

// Named here rather than by the application object, which tunehound-cli does not make.
std::unique_ptr<QSettings> OpenSettingsFile()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tunehound"),
                                       QStringLiteral("Tunehound"));
}

std::string SettingsFilePath()
{
    return QFile::encodeName(OpenSettingsFile()->fileName()).toStdString();
}
