// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites a multi-track Standard MIDI File as a single-track (format 0) file.
#pragma once

#include "playback/MidiFileBytes.h"

// file holds the file from its first byte, at most MidiFileMostBytes of it. Replaces it
// with the merged file, which may be longer (every status byte is written out), and
// returns true; returns false, leaving it as it was, when the file is refused.
bool MergeTracks(MidiFileBytes* file);
