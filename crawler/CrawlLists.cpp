// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/CrawlLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "collect/FoundList.h"
#include "fetch/HeldFetches.h"
#include "crawler/urls/UrlIndex.h"
#include "crawler/urls/VisitedSet.h"
#include "platform/Window.h"
#include "textutil/TextScan.h"

StockEntry StockList[ListSlots];
char* VisitedList[ListSlots];

std::atomic<int> StockCount{0};
std::atomic<int> VisitedCount{0};

char CurrentUrl[256];
signed char CurrentScore = 0;
char CurrentRequest[256];
char CurrentTitle[256];

namespace {

constexpr int ShownStockLines = 200;

// The counted texts of the stock list; uncounted slots are never in it.
UrlIndex stockIndex;
VisitedSet visitedSet;
// Whether the last visit added to the visited set, so that ReturnCurrentUrl takes out only
// what it put in.
bool lastVisitWasNew = false;

void FreeEntry(const StockEntry& entry)
{
    std::free(entry.url);
    std::free(entry.request);
    std::free(entry.title);
}

// A request is kept apart only when it differs from the key.
char* RequestBlock(const char* url, const char* request)
{
    return request && std::strcmp(request, url) != 0 ? NewTextBlock(request) : nullptr;
}

char* TitleBlock(const char* title)
{
    return title && title[0] ? NewTextBlock(title) : nullptr;
}

void CopyText(const char* text, char* destination)
{
    std::strncpy(destination, text, 255);
    destination[255] = '\0';
}

// The older half of a full visited list goes at once, so that the list moves once every
// ListCap / 2 visits rather than at each one. Gives the new count.
int DropOldestVisits(int count)
{
    const int dropped = count / 2;
    for (int i = 0; i < dropped; ++i)
        std::free(VisitedList[i]);
    std::move(VisitedList + dropped, VisitedList + count, VisitedList);
    std::fill(VisitedList + count - dropped, VisitedList + count, nullptr);
    return count - dropped;
}

}  // namespace

std::recursive_mutex& CrawlListLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void TakeNextUrl()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count < 1)
        return;
    CopyText(StockList[0].url, CurrentUrl);
    CopyText(StockList[0].request ? StockList[0].request : StockList[0].url, CurrentRequest);
    CopyText(StockList[0].title ? StockList[0].title : "", CurrentTitle);
    CurrentScore = StockList[0].score;
    stockIndex.Remove(StockList[0].url);
    FreeEntry(StockList[0]);
    const int remaining = count - 1;
    for (int i = 0; i < remaining; ++i)
        StockList[i] = StockList[i + 1];
    StockCount.store(remaining, std::memory_order_release);
}

// The slot past the cap holds at most one uncounted entry; a new one replaces it.
void AppendStock(const char* url, signed char score, const char* request, const char* title)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    char* block = NewTextBlock(url);
    if (!block)
        return;
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count == ListCap)
        FreeEntry(StockList[ListCap]);
    StockList[count] = {block, score, RequestBlock(url, request), TitleBlock(title)};
    if (count < ListCap) {
        stockIndex.Insert(block);
        StockCount.store(count + 1, std::memory_order_release);
    }
}

int AppendUnscoredStock(const char* url, const char* request)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count >= ListCap)
        return 0;
    char* block = NewTextBlock(url);
    if (!block)
        return 0;
    StockList[count].url = block;
    StockList[count].request = request && request[0] ? RequestBlock(url, request) : nullptr;
    StockList[count].title = nullptr;
    stockIndex.Insert(block);
    StockCount.store(count + 1, std::memory_order_release);
    return 1;
}

void AddVisited()
{
    AppendVisited(CurrentUrl);
}

void AppendVisited(const char* url)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    lastVisitWasNew = visitedSet.Insert(VisitedSet::Hash(url));
    char* block = NewTextBlock(url);
    if (!block)
        return;
    int count = VisitedCount.load(std::memory_order_relaxed);
    if (count == ListCap)
        count = DropOldestVisits(count);
    VisitedList[count] = block;
    VisitedCount.store(count + 1, std::memory_order_release);
}

// A full stock list (URL追加 may have filled it meanwhile) keeps its entries; the URL is lost.
void ReturnCurrentUrl()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int visited = VisitedCount.load(std::memory_order_relaxed);
    if (visited > 0 && std::strcmp(VisitedList[visited - 1], CurrentUrl) == 0) {
        if (lastVisitWasNew)
            visitedSet.Remove(VisitedSet::Hash(CurrentUrl));
        lastVisitWasNew = false;
        std::free(VisitedList[visited - 1]);
        VisitedList[visited - 1] = nullptr;
        VisitedCount.store(visited - 1, std::memory_order_release);
    }
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count >= ListCap)
        return;
    char* block = NewTextBlock(CurrentUrl);
    if (!block)
        return;
    for (int i = count; i > 0; --i)
        StockList[i] = StockList[i - 1];
    StockList[0] = {block, CurrentScore, RequestBlock(CurrentUrl, CurrentRequest), TitleBlock(CurrentTitle)};
    stockIndex.Insert(block);
    StockCount.store(count + 1, std::memory_order_release);
}

void ForgetLastVisit()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int visited = VisitedCount.load(std::memory_order_relaxed);
    if (visited == 0)
        return;
    visitedSet.Remove(VisitedSet::Hash(VisitedList[visited - 1]));
    std::free(VisitedList[visited - 1]);
    VisitedList[visited - 1] = nullptr;
    VisitedCount.store(visited - 1, std::memory_order_release);
}

int NotInStock(const char* url)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return stockIndex.Contains(url) ? 0 : 1;
}

int NotVisited(const char* url)
{
    const uint64_t hash = VisitedSet::Hash(url);
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return visitedSet.Contains(hash) ? 0 : 1;
}

int NotListed(const char* url)
{
    const uint64_t hash = VisitedSet::Hash(url);
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return stockIndex.Contains(url, UrlIndex::Hash32(hash)) || visitedSet.Contains(hash) ? 0 : 1;
}

std::vector<uint64_t> VisitedHashes()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return visitedSet.Hashes();
}

void RestoreVisitedHash(uint64_t hash)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    visitedSet.Insert(hash);
}

// The window's thread may itself be waiting for the list lock (Add URL) while it serves
// these calls, so the lines are copied out first and the lock is released before them. A
// window that shows no stock list (the console's) is given its count alone.
void RefreshLists()
{
    Window& window = ActiveWindow();
    const bool linesShown = window.ShowsLines(IDC_STOCK_LIST);
    std::vector<std::string> lines;
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
        count = StockCount.load(std::memory_order_acquire);
        const int shown = !linesShown ? 0 : count < ShownStockLines ? count : ShownStockLines;
        lines.reserve(static_cast<size_t>(shown));
        for (int i = 0; i < shown; ++i)
            lines.emplace_back(StockList[i].url);
    }
    if (linesShown)
        window.ReplaceList(IDC_STOCK_LIST, std::move(lines));
    window.SetText(IDC_STOCK_COUNT, std::to_string(count));
}

// The last slot is null or holds the uncounted entry: no other operation writes it, so
// it is released here whatever the count.
void ResetSearchLists()
{
    DropHeldFetches();
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int stockCount = StockCount.load(std::memory_order_relaxed);
    for (int i = 0; i < stockCount; ++i)
        FreeEntry(StockList[i]);
    FreeEntry(StockList[ListCap]);
    const int visitedCount = VisitedCount.load(std::memory_order_relaxed);
    for (int i = 0; i < visitedCount; ++i)
        std::free(VisitedList[i]);
    for (StockEntry& entry : StockList)
        entry = {nullptr, entry.score, nullptr, nullptr};
    std::fill(std::begin(VisitedList), std::end(VisitedList), nullptr);
    stockIndex.Clear();
    visitedSet.Clear();
    lastVisitWasNew = false;
    StockCount.store(0, std::memory_order_release);
    VisitedCount.store(0, std::memory_order_release);
}

void ResetCrawlLists()
{
    ResetSearchLists();
    ResetFoundList();
}
