// SPDX-License-Identifier: GPL-3.0-or-later
// The found list: its blocks, its count and the lock that guards its changes.
#include "collect/FoundList.h"

#include <cstring>
#include <mutex>
#include <new>

std::atomic<int> FoundCount{0};

namespace {

constexpr int BlockEntries = 1024;
// Room for far more entries than memory holds (each block is about half a megabyte).
constexpr int MostBlocks = 65536;

// blocks[i] holds entries i * BlockEntries onwards; it is set before the count that first
// covers it is published, and released only by ResetFoundList.
FoundEntry* blocks[MostBlocks];
std::mutex foundLock;   // the search thread and start-up add, the window's thread resets

void CopyText(char* destination, const char* text)
{
    std::strncpy(destination, text, TextBufferSize - 1);
    destination[TextBufferSize - 1] = '\0';
}

}  // namespace

const FoundEntry& FoundAt(int index)
{
    return blocks[index / BlockEntries][index % BlockEntries];
}

int AddFound(int number, const char* url, const char* title)
{
    std::lock_guard<std::mutex> guard(foundLock);
    const int count = FoundCount.load(std::memory_order_relaxed);
    const int block = count / BlockEntries;
    if (block >= MostBlocks)
        return 0;
    if (!blocks[block]) {
        blocks[block] = new (std::nothrow) FoundEntry[BlockEntries];
        if (!blocks[block])
            return 0;
    }
    const std::size_t urlLength = std::strlen(url);
    char* const urlCopy = new (std::nothrow) char[urlLength + 1];
    if (!urlCopy)
        return 0;
    std::memcpy(urlCopy, url, urlLength + 1);
    FoundEntry& entry = blocks[block][count % BlockEntries];
    entry.number = number;
    entry.url = urlCopy;
    CopyText(entry.title, title);
    FoundCount.store(count + 1, std::memory_order_release);
    return 1;
}

void ResetFoundList()
{
    std::lock_guard<std::mutex> guard(foundLock);
    const int count = FoundCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        delete[] FoundAt(i).url;
    for (FoundEntry*& block : blocks) {
        delete[] block;
        block = nullptr;
    }
    FoundCount.store(0, std::memory_order_release);
}
