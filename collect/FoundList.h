// The MIDI files found in this run, in the order they were catalogued: a fixed array of
// ListSlots slots, the entries in use being slots 0 to FoundCount - 1.
#pragma once

#include <atomic>

// The size of every list of the program: the found list here, the crawl lists too.
constexpr int ListSlots = 10000;
constexpr int ListCap = ListSlots - 1;   // the most entries a stock or found list counts

struct FoundEntry {
    char* url;
    char* title;
};

extern FoundEntry FoundList[ListSlots];

// Raised only after its entry is complete (release), so a reader that loads the count
// (acquire) finds complete entries below it.
extern std::atomic<int> FoundCount;

void AddFound(const char* url, const char* title);

// Releases every entry and sets the count to 0.
void ResetFoundList();
