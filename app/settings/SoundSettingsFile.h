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

// The volume as the settings show it: percent of the default gain, from LeastVolume to
// MostVolume.
constexpr int LeastVolume = 5;
constexpr int MostVolume = 400;

// The volume of a kept gain; 100 for none.
int VolumePercent(double gain);

// The gain of a volume.
double VolumeGain(int percent);

// Changes the volume alone, as ChangeSoundSettings changes every choice; percent is taken
// into the volume's range first.
bool ChangeVolume(int percent);
