// The play thread: plays the found list from the selected entry, wrapping round, until stopped.
#pragma once

#include <atomic>

extern std::atomic<int> g_playing;            // 1 while playback is wanted
extern std::atomic<int> g_playThreadRunning;  // 1 while the play thread is inside its loop

// Body of the play thread; the parameter is ignored. Returns 0.
unsigned int PlayThreadProc(void* parameter);

// Shows "NAMEを演奏中です。" in the play-status line.
void ShowNowPlaying(const char* name);

// Sets g_playing to 1 and starts the play thread.
void StartPlayThread();

// Clears g_playing, fires the player's pending timer at once, so that a long rest in the
// song is not waited out, and returns once the play thread has left its loop, serving
// the window meanwhile (ActiveWindow().WaitUntil) so the thread's own window calls complete.
void StopPlayback();
