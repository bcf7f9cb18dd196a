// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one saved MIDI file at a time through the MIDI output, timed by one-shot timers
// and framed by GM System On: the one player, its pause and its jumps, and which entry of
// a play loop it plays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "playback/MidiFileBytes.h"

class CMidiSong;
class CMidiEvent;

// 1 while a song is being played, from the file's read to the song's end.
extern std::atomic<int> g_songPlaying;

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

// Readies the device (ReadyMidiOut), plays the song of the file's bytes to its end, a stop
// or a skip, and leaves the device open for the song after it; returns what became of
// the song.
int PlaySong(MidiFileBytes file);

// Loads the song of the file's bytes, trims its leading deltas and times its events;
// null (the loader having said why) when it has no event to play.
std::unique_ptr<CMidiSong> LoadSongToPlay(MidiFileBytes file);

enum class PlayState { Stopped, Playing, Paused };

// One entry of a play loop.
struct PlayEntry {
    int foundIndex = -1;    // the found entry, -1 for an opened file
    int openedIndex = -1;   // the opened file, -1 for a found entry
    int number = -1;        // the found entry's catalogue number
    std::string path;       // the file played
    std::string name;       // as the play-status line names it
};

// What plays now, as the window and the media keys show it.
struct NowPlaying {
    PlayState state = PlayState::Stopped;
    PlayEntry entry;          // the entry begun last, while the loop runs
    long long position = 0;   // microseconds into the song; 0 until it is loaded
    long long length = 0;     // microseconds: the time of its last event
    int jumps = 0;            // seeks since the program started
};

// The player. The play thread begins an entry, plays its song and ends the entry; the
// timer's firings send the events; the window's commands pause, seek and skip; all under
// one lock. Never destroyed, so a firing that comes for a song ended meanwhile finds it
// and passes.
class CMidiPlayer {
public:
    // The play thread, around each song of a loop.
    void BeginEntry(const PlayEntry& entry);
    // The step a Next or Previous asked for while the entry played (they add up); 0 for none.
    int EndEntry();
    void EndLoop();   // no entry plays any more, nor is a skip pending

    // The play thread: plays song from its start to its end, an End or a skip, and returns
    // then; the device stays open.
    void Play(std::unique_ptr<CMidiSong> song);
    bool TimerRefused() const;   // the last song ended because a timer was refused

    // Any thread. Each does nothing while no song plays, unless said otherwise.
    void Pause();    // silences every channel; the position stands still
    void Resume();   // from the same event, the sustain pedals as they stood
    // Goes to the time (microseconds; before 0 is 0) with what the song has set by then;
    // false, doing nothing, when the time is at or past the song's end.
    bool Seek(long long microseconds);
    // Leaves the entry playing, or about to play, for the one step entries away; between
    // two entries, the next one. Any time while the loop runs.
    void Skip(int step);
    void End();      // ends the song now

    NowPlaying Now() const;
    long long StartTime() const;   // the song's time 0 on the timer clock

    // The timer's firing for timer.
    void Fire(unsigned int timer);

private:
    long long PositionAt(long long now) const;   // these under lock_
    long long Length() const;
    long long FiringTime(int index) const;
    bool ArmFor(int index);
    void Disarm();
    void EndSong();

    mutable std::mutex lock_;
    std::condition_variable songEnded_;
    std::unique_ptr<CMidiSong> song_;   // the song playing, null between songs
    unsigned int armed_ = 0;            // the timer armed for the next event, 0 for none
    long long startTime_ = 0;           // the song's time 0 on the timer clock
    bool paused_ = false;
    long long pausedAt_ = 0;            // the position while paused
    int jumps_ = 0;
    bool timerRefused_ = false;

    PlayEntry entry_;
    bool entryOpen_ = false;    // between BeginEntry and EndEntry
    bool entryPlayed_ = false;  // its song has ended, or will not start
    long long entries_ = 0;     // entries begun
    long long endAtStart_ = -1; // the entry whose song ends as it starts
    int skip_ = 0;
};

CMidiPlayer& ThePlayer();

// The timer procedure; user is the player.
void PlayerTimerProc(unsigned int timer, void* user);
