// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI output port the player sends through, and the choice of its backend by
// TUNEHOUND_MIDI_OUT, else by the kept output: synth (the default), alsa[:CLIENT:PORT]
// or log:PATH.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One device; its user serialises the calls on it.
class MidiOut {
public:
    virtual ~MidiOut() = default;

    // Each returns 1 on success, 0 on failure.
    // word: status in the lowest byte, then the first and the second data byte.
    virtual int SendShort(std::uint32_t word) = 0;
    virtual int SendLong(const unsigned char* bytes, int length) = 0;
    virtual int Reset() = 0;   // silences every sounding note
    virtual int Close() = 0;   // the device accepts nothing more afterwards

    // The messages sent after this are due at dueTime (microseconds of TimerNow); a
    // device that sends at once has no use for it.
    virtual void SetDueTime(long long) {}
};

// 1 when the chosen backend has a device to open here; 0 (saying why on standard
// error) when it has none or the choice names no backend.
int MidiOutDeviceExists();

// Opens the chosen backend's device; null when it cannot be opened.
std::unique_ptr<MidiOut> OpenMidiOutDevice();

// The output TUNEHOUND_MIDI_OUT chooses, else the kept one, as it is written ("synth"
// when neither is set).
std::string ChosenMidiOutName();

// All that the chosen device depends on: the output, the SoundFont and the audio drivers
// chosen now. A device opened under another setup is not the one chosen.
std::string ChosenMidiOutSetup();

// Why the last MidiOutDeviceExists or OpenMidiOutDevice found no device, in Japanese for
// the window; empty after one that found it.
std::string MidiOutFailure();

// For the backends: says on standard error where and what failed (detail), and keeps the
// cause for MidiOutFailure.
void ReportMidiOutFailure(const std::string& detail, const std::string& cause);
