// SPDX-License-Identifier: GPL-3.0-or-later
// The sound choices kept between runs in the user's settings file,
// ~/.config/Tunehound/Tunehound.conf (its group [sound]), which the window and
// tunehound-cli share.
#pragma once

#include <string>

#include "platform/SoundSettings.h"

SoundSettings ReadSoundSettingsFile();

// At start: the file's choices become the engine's.
void LoadKeptSoundSettings();

// The user's new choices: the engine's from now on, the gain at once, and written to the
// file. False when the file cannot be written; the choices hold for this run all the same.
bool ChangeSoundSettings(const SoundSettings& settings);
