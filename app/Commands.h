// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands over the window port, shared by the dialog and the console.
#pragma once

void StartStopSearch();        // Start Search: start, or ask the running search to stop
void AddUrlFromEdit();         // Add URL: append the URL edit's text to the stock list
void PlayOrStopPlayback();     // Play MIDI File: start playback, or stop it
void FoundSelectionChanged();  // a new selection in the found list stops playback
int QuitRefused();             // Quit: 1 (after saying why) while a search runs
void ClearSearchLists();       // empty the stock and visited lists and the search file

// The Play button's stop: says so in the play-status line and stops; nothing when idle.
void StopPlaybackSayingSo();
// Pause: pauses the song playing, or resumes the one paused.
void PauseOrResumePlayback();
// Play of the media keys: resumes the song paused; with nothing playing, plays the
// selected entry of the found list, else the first one shown.
void PlayOrResumePlayback();
