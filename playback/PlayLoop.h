// SPDX-License-Identifier: GPL-3.0-or-later
// The play thread: plays the found list's shown entries from one of them, wrapping round,
// or files named to it, in order, until stopped; and the commands that start, stop and
// steer it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

extern std::atomic<int> g_playing;            // 1 while playback is wanted
extern std::atomic<int> g_playThreadRunning;  // 1 while the play thread is inside its loop

// A file named to a loop: its path, and its name as the play-status line shows it.
struct PlayedFile {
    std::string path;
    std::string name;
};

// Shows "NAMEを演奏中です。" in the play-status line.
void ShowNowPlaying(const std::string& name);

// Shows "NAMEを一時停止中です。" in the play-status line.
void ShowPaused(const std::string& name);

// After each song of a loop over roundSize files, with what became of it (PlaySong):
// false, after one message saying why, when playback must end there: no MIDI output
// opened, or the last roundSize songs in a row had nothing to play (*unplayableInARow
// counts them). A song that fails on its own has had its messages; the loop goes on.
bool PlaybackGoesOn(int songResult, int roundSize, int* unplayableInARow);

// The message that ends playback when no MIDI output opens: the output, why, and how to
// choose another.
std::string NoMidiOutputText();

// Each sets g_playing to 1 and starts the play thread, once a loop still closing has
// ended: from the selected entry of the found list; from the found entry index; over
// files, each once in turn.
void StartPlayThread();
void StartPlayThreadAt(int index);
void StartPlayingFiles(std::vector<PlayedFile> files);

// A play thread's body over files in turn, wrapping round only when roundAndRound; the
// caller has set g_playing and g_playThreadRunning to 1, and the loop clears both as it
// ends. True when playback ended for want of an output or of a playable file.
bool PlayFiles(const std::vector<PlayedFile>& files, bool roundAndRound);

// Clears g_playing, ends the song playing at once, however long a rest it is in or paused,
// and returns once the play thread has left its loop, serving the window meanwhile
// (ActiveWindow().WaitUntil) so the thread's own window calls complete.
void StopPlayback();

// While playback runs: leaves the song for the next or the previous entry of the loop
// (wrapping round), which plays from its start, whether the song was paused or not.
void NextSong();
void PreviousSong();

// While a song plays: pause, and go on from where it was paused.
void PausePlayback();
void ResumePlayback();

// While a song plays: to microseconds into it; at or past its end, the next entry.
void SeekTo(long long microseconds);
