// SPDX-License-Identifier: GPL-3.0-or-later
// Each process of the core tests keeps its settings in a directory of its own, named by
// XDG_CONFIG_HOME from before the first test to after the last, so that neither the tests
// nor the tunehound-cli they start ever read or write the user's.
#pragma once

#include <string>

// Tunehound.conf in that directory, whether it exists or not.
std::string SettingsFilePath();

// Replaces the settings file's content with text.
void WriteSettingsFile(const std::string& text);
