// Plays one saved MIDI file to its end through the MIDI output, timed by one-shot timers,
// framed by GM System On; and the MIDI output primitives it sends through.
#pragma once

#include <atomic>
#include <cstdint>

class MidiOut;
class CMidiSong;
class CMidiEvent;

// 1 while a song is being played by the timer procedure, which clears it at the song's end.
extern std::atomic<int> g_songPlaying;

// The open MIDI output device, null between songs. Used only under the device lock
// inside the MIDI output primitives below.
extern MidiOut* g_midiOut;

// Plays the saved file name (a name in the working directory, SavedFilePath) through
// PlaySong; returns its result.
int PlayFile(const char* name);

// Opens the device, plays the song of size bytes in buffer, closes the device. Returns 0
// once the device was opened, -1 when it could not be.
int PlaySong(unsigned char* buffer, int size);

bool OpenMidiOut();
void CloseMidiOut();   // resets and closes the device; nothing when none is open

void SendNoteOn(int note, int velocity, int channel);
void SendNoteOff(int note, int channel);   // velocity 0
void SendProgramChange(int program, int channel);
void SendShortBytes(int status, int first, int second);
void SendSysEx(int length, const unsigned char* data);   // data as the event stores it
void SendGmSystemOn();

// The player of one song; constructing it starts the song.
class CMidiPlayer {
public:
    explicit CMidiPlayer(CMidiSong* song);
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;

    // Sends event and moves the play position on; the delta of the next event, or -1.
    int SendEvent(const CMidiEvent* event);

    // Milliseconds of delta ticks at the song's tempo and division; 0 when either is 0.
    long long TicksToMilliseconds(int delta) const;

    // Destroys the song and clears g_songPlaying, the last touch of the player.
    void EndSong();

    CMidiSong* song;
    std::uint32_t period;   // one tick in whole milliseconds, at least TimerMinimumPeriod
    std::atomic<int> timerRefused{0};   // 1 when a re-arm was refused and ended the song
};

// The timer procedure; user is the CMidiPlayer.
void PlayerTimerProc(void* user);
