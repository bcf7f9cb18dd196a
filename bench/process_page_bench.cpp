// ProcessPage over a full page of links with the stock and visited lists nearly full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/UrlResolve.h"

namespace {

constexpr int PageLinks = 5000;
constexpr int StockEntries = 9000;
constexpr int VisitedEntries = 9990;

// 256 KiB of markup: 5000 anchors to pages (no MIDI file), every tenth one already visited
// and every tenth one already in the stock list, the rest new; filler text after them.
std::string BuildPage()
{
    std::string page = "<html><head><title>Links</title></head><body>\n";
    for (int i = 0; i < PageLinks; ++i) {
        const char* kind = i % 10 == 3 ? "visited" : i % 10 == 7 ? "stock" : "new";
        page += "<a href=\"" + std::string(kind) + "/p" + std::to_string(i) + ".html\">Page " +
                std::to_string(i) + "</a>\n";
    }
    page += "</body></html>\n";
    while (page.size() < PageBufferSize - 1)
        page += "<!-- filler -->";
    page.resize(PageBufferSize - 1);
    return page;
}

std::string ListedUrl(const char* kind, int i)
{
    return "http://www.example.com/music/" + std::string(kind) + "/p" + std::to_string(i) +
           ".html";
}

void FillLists()
{
    ResetCrawlLists();
    for (int i = 0; i < VisitedEntries; ++i) {
        std::strcpy(CurrentUrl, ListedUrl("visited", i).c_str());
        AddVisited();
    }
    for (int i = 0; i < StockEntries; ++i)
        AppendStock(ListedUrl("stock", i).c_str(), static_cast<signed char>(i % 6));
    std::strcpy(CurrentUrl, "http://www.example.com/music/index.html");
    ComputeBaseDirectory(CurrentUrl);
}

void BM_ProcessPage(benchmark::State& state)
{
    const std::string page = BuildPage();
    std::memcpy(PageBuffer, page.data(), page.size());
    PageBuffer[PageBufferSize - 1] = 0;
    PageLength = static_cast<unsigned int>(page.size());
    g_searching.store(1);
    int stockAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillLists();
        state.ResumeTiming();
        ProcessPage();
        stockAfter = StockCount.load();
    }
    if (stockAfter != ListCap)
        state.SkipWithError("the new links did not reach the stock list");
    state.counters["links"] = PageLinks;
}
BENCHMARK(BM_ProcessPage)->Unit(benchmark::kMillisecond);

}  // namespace
