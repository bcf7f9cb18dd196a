// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI output primitives the player sends through: the open device, kept from song to
// song while the choice that opened it holds, and the messages sent to it.
#pragma once

#include <memory>

class MidiOut;
class CMidiEvent;

// The open MIDI output device, null when none is. Used only under the device lock inside
// the primitives below.
extern MidiOut* g_midiOut;

bool OpenMidiOut();    // false, saying nothing, when the chosen device does not open
// The chosen device open: the one open already while the choice that opened it holds,
// else opened afresh (after closing the other); false when it does not open.
bool ReadyMidiOut();
bool UseMidiOut(std::unique_ptr<MidiOut> device);   // makes device the open one; false for none
void CloseMidiOut();   // resets and closes the device; nothing when none is open

void SendNoteOn(int note, int velocity, int channel);
void SendNoteOff(int note, int channel);   // velocity 0
void SendProgramChange(int program, int channel);
void SendShortBytes(int status, int first, int second);
void SendSysEx(int length, const unsigned char* data);   // the message whole, F0 or F7 first
void SendGmSystemOn();

// On every channel: All Notes Off (controller 123), then the sustain pedal up (64 = 0).
void SendSilence();

// The messages sent after this are due at dueTime (TimerNow's microseconds).
void SetMidiOutDueTime(long long dueTime);

// Sends what event stands for by its kind: channel messages and exclusive events go out,
// meta events do not.
void SendEventMessage(const CMidiEvent* event);
