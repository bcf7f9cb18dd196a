#include "crawler/CrawlLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "collect/FoundList.h"
#include "crawler/UrlIndex.h"
#include "platform/Window.h"
#include "textutil/TextScan.h"

StockEntry StockList[ListSlots];
char* VisitedList[ListSlots];

std::atomic<int> StockCount{0};
std::atomic<int> VisitedCount{0};

char CurrentUrl[256];
signed char CurrentScore = 0;

namespace {

constexpr int ShownStockLines = 200;

// The counted texts of each list; uncounted slots are never in them.
UrlIndex stockIndex;
UrlIndex visitedIndex;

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
    std::strncpy(CurrentUrl, StockList[0].url, 255);
    CurrentUrl[255] = '\0';
    CurrentScore = StockList[0].score;
    stockIndex.Remove(StockList[0].url);
    std::free(StockList[0].url);
    const int remaining = count - 1;
    for (int i = 0; i < remaining; ++i)
        StockList[i] = StockList[i + 1];
    StockCount.store(remaining, std::memory_order_release);
}

// The slot past the cap holds at most one uncounted entry; a new one replaces it.
void AppendStock(const char* url, signed char score)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    char* block = NewTextBlock(url);
    if (!block)
        return;
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count == ListCap)
        std::free(StockList[ListCap].url);
    StockList[count] = {block, score};
    if (count < ListCap) {
        stockIndex.Insert(block);
        StockCount.store(count + 1, std::memory_order_release);
    }
}

int AppendUnscoredStock(const char* url)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int count = StockCount.load(std::memory_order_relaxed);
    if (count >= ListCap)
        return 0;
    char* block = NewTextBlock(url);
    if (!block)
        return 0;
    StockList[count].url = block;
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
    char* block = NewTextBlock(url);
    if (!block)
        return;
    const int count = VisitedCount.load(std::memory_order_relaxed);
    VisitedList[count] = block;
    if (count + 1 < ListSlots) {
        visitedIndex.Insert(block);
        VisitedCount.store(count + 1, std::memory_order_release);
        return;
    }
    for (int i = 0; i < ListSlots; ++i) {
        std::free(VisitedList[i]);
        VisitedList[i] = nullptr;
    }
    visitedIndex.Clear();
    VisitedCount.store(0, std::memory_order_release);
}

// A full stock list (URL追加 may have filled it meanwhile) keeps its entries; the URL is lost.
void ReturnCurrentUrl()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int visited = VisitedCount.load(std::memory_order_relaxed);
    if (visited > 0 && std::strcmp(VisitedList[visited - 1], CurrentUrl) == 0) {
        visitedIndex.Remove(VisitedList[visited - 1]);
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
    StockList[0] = {block, CurrentScore};
    stockIndex.Insert(block);
    StockCount.store(count + 1, std::memory_order_release);
}

int NotInStock(const char* url)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return stockIndex.Contains(url) ? 0 : 1;
}

int NotVisited(const char* url)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return visitedIndex.Contains(url) ? 0 : 1;
}

int NotListed(const char* url)
{
    const uint32_t hash = UrlIndex::Hash(url);
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    return stockIndex.Contains(url, hash) || visitedIndex.Contains(url, hash) ? 0 : 1;
}

// The window's thread may itself be waiting for the list lock (Add URL) while it serves
// these calls, so the lines are copied out first and the lock is released before them.
void RefreshLists()
{
    std::vector<std::string> lines;
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
        count = StockCount.load(std::memory_order_acquire);
        const int shown = count < ShownStockLines ? count : ShownStockLines;
        lines.reserve(static_cast<size_t>(shown));
        for (int i = 0; i < shown; ++i)
            lines.emplace_back(StockList[i].url);
    }
    Window& window = ActiveWindow();
    window.ReplaceList(IDC_STOCK_LIST, std::move(lines));
    window.SetText(IDC_STOCK_COUNT, std::to_string(count));
}

// The last slot is null or holds the uncounted entry: no other operation writes it, so
// it is released here whatever the count.
void ResetSearchLists()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int stockCount = StockCount.load(std::memory_order_relaxed);
    for (int i = 0; i < stockCount; ++i)
        std::free(StockList[i].url);
    std::free(StockList[ListCap].url);
    const int visitedCount = VisitedCount.load(std::memory_order_relaxed);
    for (int i = 0; i < visitedCount; ++i)
        std::free(VisitedList[i]);
    for (StockEntry& entry : StockList)
        entry.url = nullptr;
    std::fill(std::begin(VisitedList), std::end(VisitedList), nullptr);
    stockIndex.Clear();
    visitedIndex.Clear();
    StockCount.store(0, std::memory_order_release);
    VisitedCount.store(0, std::memory_order_release);
}

void ResetCrawlLists()
{
    ResetSearchLists();
    ResetFoundList();
}
