// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one saved MIDI file to its end through the MIDI output, timed by one-shot timers,
// framed by GM System On; and the MIDI output primitives it sends through.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "playback/MidiFileBytes.h"

class MidiOut;
class CMidiSong;
class CMidiEvent;

// 1 while a song is being played by the timer procedure, which clears it at the song's end.
extern std::atomic<int> g_songPlaying;

// The open MIDI output device, null between songs. Used only under the device lock
// inside the MIDI output primitives below.
extern MidiOut* g_midiOut;

// Plays the saved file name (a name in the working directory, SavedFilePath) through
// PlayFileAt; returns its result.
int PlayFile(const char* name);

// Plays the file at path through PlaySong; returns its result.
int PlayFileAt(const char* path);

// What became of a song.
enum : int {
    SongPlayed = 0,       // to its end or to a stop, whatever the loader said of it
    SongUnplayable = 1,   // the file gave no event to play (the loader said why)
    NoMidiOutput = -1,    // the device did not open (MidiOutFailure says why); nothing loaded
};

// Opens the device, plays the song of the file's bytes, closes the device; returns what
// became of the song.
int PlaySong(MidiFileBytes file);

// Loads the song of the file's bytes, trims its leading deltas and times its events;
// null (the loader having said why) when it has no event to play.
std::unique_ptr<CMidiSong> LoadSongToPlay(MidiFileBytes file);

bool OpenMidiOut();    // false, saying nothing, when the chosen device does not open
bool UseMidiOut(std::unique_ptr<MidiOut> device);   // makes device the open one; false for none
void CloseMidiOut();   // resets and closes the device; nothing when none is open

void SendNoteOn(int note, int velocity, int channel);
void SendNoteOff(int note, int channel);   // velocity 0
void SendProgramChange(int program, int channel);
void SendShortBytes(int status, int first, int second);
void SendSysEx(int length, const unsigned char* data);   // the message whole, F0 or F7 first
void SendGmSystemOn();

// The messages sent after this are due at dueTime (TimerNow's microseconds).
void SetMidiOutDueTime(long long dueTime);

// Sends what event stands for by its kind: channel messages and exclusive events go out,
// meta events do not.
void SendEventMessage(const CMidiEvent* event);

// The player of one song; constructing it starts the song.
class CMidiPlayer {
public:
    explicit CMidiPlayer(CMidiSong* song);
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;

    // Sends event and moves the play position on; the delta of the next event, or -1.
    int SendEvent(const CMidiEvent* event);

    // The timer time (TimerNow) event is due at: the song's time 0 plus the event's time.
    long long FiringTime(const CMidiEvent* event) const;

    // Destroys the song and clears g_songPlaying, the last touch of the player.
    void EndSong();

    CMidiSong* song;
    std::uint32_t period;   // one tick at the first tempo in whole milliseconds, at least
                            // TimerMinimumPeriod: the wait before the song's time 0
    long long startTime;    // the song's time 0 on the timer clock, its first firing
    std::atomic<int> timerRefused{0};   // 1 when a re-arm was refused and ended the song
};

// The timer procedure; user is the CMidiPlayer.
void PlayerTimerProc(void* user);
