// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI files found: those the catalogue held at start, then this run's, in the order
// they were catalogued. The list grows in blocks of fixed size, so an entry never moves
// once added: the play thread reads entries while the search thread appends.
#pragma once

#include <atomic>

#include "textutil/TextScan.h"

struct FoundEntry {
    int number;        // the number of its catalogue line and of its saved file's name
    const char* url;   // whole, in storage of the list's own
    char title[TextBufferSize];
};

// Raised only after its entry is complete (release), so a reader that loads the count
// (acquire) finds complete entries below it.
extern std::atomic<int> FoundCount;

// The entry at index, which must be below a value loaded from FoundCount.
const FoundEntry& FoundAt(int index);

// Appends an entry, url whole and title cut to 255 bytes; 0 when no memory is left for it.
int AddFound(int number, const char* url, const char* title);

// Releases every entry and sets the count to 0; no other thread may read the list then.
void ResetFoundList();
