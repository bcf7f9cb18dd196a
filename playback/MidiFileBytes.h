// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of one MIDI file as the player reads, merges and parses them, and the most
// it reads of one.
#pragma once

#include <vector>

using MidiFileBytes = std::vector<unsigned char>;

// 16 MiB: a larger file is refused as one that cannot be read.
constexpr int MidiFileMostBytes = 16777216;
