// The found list: its entries, its count and the lock that guards its changes.
#include "collect/FoundList.h"

#include <cstdlib>
#include <mutex>

#include "textutil/TextScan.h"

FoundEntry FoundList[ListSlots];
std::atomic<int> FoundCount{0};

namespace {

std::mutex foundLock;   // the search thread adds, the window's thread resets

}  // namespace

// The slot past the cap holds at most one uncounted entry; a new one replaces it.
void AddFound(const char* url, const char* title)
{
    std::lock_guard<std::mutex> guard(foundLock);
    char* urlBlock = NewTextBlock(url);
    char* titleBlock = NewTextBlock(title);
    if (!urlBlock || !titleBlock) {
        std::free(urlBlock);
        std::free(titleBlock);
        return;
    }
    const int count = FoundCount.load(std::memory_order_relaxed);
    if (count == ListCap) {
        std::free(FoundList[ListCap].url);
        std::free(FoundList[ListCap].title);
    }
    FoundList[count] = {urlBlock, titleBlock};
    if (count < ListCap)
        FoundCount.store(count + 1, std::memory_order_release);
}

// The last slot is null or holds the uncounted entry, so it is released whatever the count.
void ResetFoundList()
{
    std::lock_guard<std::mutex> guard(foundLock);
    const int count = FoundCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        std::free(FoundList[i].url);
        std::free(FoundList[i].title);
    }
    std::free(FoundList[ListCap].url);
    std::free(FoundList[ListCap].title);
    for (FoundEntry& entry : FoundList)
        entry = {nullptr, nullptr};
    FoundCount.store(0, std::memory_order_release);
}
