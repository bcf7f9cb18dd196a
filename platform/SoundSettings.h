// SPDX-License-Identifier: GPL-3.0-or-later
// The sound choices the user keeps between runs: the front end reads them from its
// settings file at start and hands them in, the settings dialog again on each change.
// For each choice its environment variable, when set, wins for the run.
#pragma once

#include <string>

struct SoundSettings {
    std::string output;        // as TUNEHOUND_MIDI_OUT names it; empty: the default
    std::string soundFont;     // a path; empty: the default
    std::string audioDriver;   // one FluidSynth audio driver; empty: the automatic order
    double gain = 0;           // FluidSynth's gain; 0: the default
};

bool operator==(const SoundSettings& a, const SoundSettings& b);

// The environment variables that outrank each choice.
constexpr const char* OutputVariable = "TUNEHOUND_MIDI_OUT";
constexpr const char* SoundFontVariable = "TUNEHOUND_SOUNDFONT";
constexpr const char* AudioDriverVariable = "TUNEHOUND_AUDIO_DRIVER";
constexpr const char* GainVariable = "TUNEHOUND_GAIN";

// Any thread.
void KeepSoundSettings(const SoundSettings& settings);
SoundSettings KeptSoundSettings();

// Whether the variable is set to a text that is not empty.
bool IsSetInEnvironment(const char* variable);

// The variable's text when it is set and not empty, otherwise kept.
std::string EnvironmentOr(const char* variable, const std::string& kept);
