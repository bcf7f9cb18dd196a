// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the playback tests: choosing the log MIDI backend and reading the lines it
// writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FluidSynthOutput;

// Points TUNEHOUND_MIDI_OUT at the log backend writing path.
void UseLogOutput(const std::string& path);

// The small General MIDI SoundFont every test that loads one names.
inline const char TestSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Leaves every audio driver the synth tries nothing to open, whatever the machine has:
// no PulseAudio server, no ALSA device, no JACK server.
void UseNoSoundServer(const std::string& emptyFile);

struct LogLine {
    double milliseconds;
    std::string operation;   // "open", "short 90 3c 64", ...
};

// The lines of a MIDI log; empty when it does not exist.
std::vector<LogLine> ReadMidiLog(const std::string& path);

// The operations alone, in order.
std::vector<std::string> LoggedOperations(const std::string& path);

// The lines whose operation begins with prefix.
std::vector<LogLine> LinesStartingWith(const std::vector<LogLine>& lines, const std::string& prefix);

// A note whose level holds while it sounds: church organ, then C4 at velocity 100.
inline const std::uint32_t HeldOrganNote[] = {0x0013C0, 0x643C90};

// The loudest sample of a tenth of a second, rendered after another tenth that lets a
// change of level settle.
int HeldLevelAfterAChange(FluidSynthOutput& synth);
