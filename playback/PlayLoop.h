// SPDX-License-Identifier: GPL-3.0-or-later
// The play thread: plays the found list from the selected entry, wrapping round, until stopped.
#pragma once

#include <atomic>
#include <string>

extern std::atomic<int> g_playing;            // 1 while playback is wanted
extern std::atomic<int> g_playThreadRunning;  // 1 while the play thread is inside its loop

// Body of the play thread; the parameter is ignored. Returns 0.
unsigned int PlayThreadProc(void* parameter);

// Shows "NAMEを演奏中です。" in the play-status line.
void ShowNowPlaying(const char* name);

// After each song of a loop over roundSize files, with what became of it (PlaySong):
// false, after one message saying why, when playback must end there: no MIDI output
// opened, or the last roundSize songs in a row had nothing to play (*unplayableInARow
// counts them). A song that fails on its own has had its messages; the loop goes on.
bool PlaybackGoesOn(int songResult, int roundSize, int* unplayableInARow);

// The message that ends playback when no MIDI output opens: the output, why, and how to
// choose another.
std::string NoMidiOutputText();

// Sets g_playing to 1 and starts the play thread.
void StartPlayThread();

// Clears g_playing, fires the player's pending timer at once, so that a long rest in the
// song is not waited out, and returns once the play thread has left its loop, serving
// the window meanwhile (ActiveWindow().WaitUntil) so the thread's own window calls complete.
void StopPlayback();
