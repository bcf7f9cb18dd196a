// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI URLs the crawl has met in this run, whatever became of each (saved, refused,
// not a MIDI file): each is fetched at most once a run, the captures of one song in a web
// archive as one (CaptureSongKey). Kept apart from the visited list, whose pages are
// counted and emptied on their own rules. Used by the search thread only.
#pragma once

// 1 the first time url is met in the run, 0 every time after.
int MeetMidiLink(const char* url);

// Whether url was met in the run.
bool IsMidiLinkMet(const char* url);

// Forgets url, so that it is fetched when next met: a song the directory could not take.
void ForgetMidiLink(const char* url);
