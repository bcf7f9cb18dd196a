// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings file, ~/.config/Tunehound/Tunehound.conf, which the window and
// tunehound-cli share; each group has a file of its own here.
#pragma once

#include <QSettings>
#include <memory>
#include <string>

std::unique_ptr<QSettings> OpenSettingsFile();

// Where the file is, as a path in the system's encoding.
std::string SettingsFilePath();
