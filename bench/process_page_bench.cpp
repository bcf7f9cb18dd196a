// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessPage over a full page of links with the stock and visited lists nearly full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/LinkPage.h"
#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageFetch.h"
#include "crawler/urls/QueryVariants.h"
#include "crawler/SearchLoop.h"
#include "crawler/urls/UrlResolve.h"

namespace {

constexpr int StockEntries = 9000;
constexpr int VisitedEntries = 9990;

std::string ListedUrl(const char* kind, int i)
{
    return "http://www.example.com/music/" + std::string(kind) + "/p" + std::to_string(i) +
           ".html";
}

void FillLists()
{
    ResetCrawlLists();
    ForgetQueryVariants();   // each round is a search of its own
    for (int i = 0; i < VisitedEntries; ++i) {
        std::strcpy(CurrentUrl, ListedUrl("visited", i).c_str());
        AddVisited();
    }
    for (int i = 0; i < StockEntries; ++i)
        AppendStock(ListedUrl("stock", i).c_str(), static_cast<signed char>(i % 6));
    std::strcpy(CurrentUrl, "http://www.example.com/music/index.html");
    std::strcpy(CurrentRequest, CurrentUrl);
    ComputeBaseDirectory(CurrentUrl);
}

void BM_ProcessPage(benchmark::State& state)
{
    const std::string page = BuildLinkPage();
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
    state.counters["links"] = LinkPageAnchors;
}
BENCHMARK(BM_ProcessPage)->Unit(benchmark::kMillisecond);

}  // namespace
