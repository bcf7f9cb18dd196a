// SPDX-License-Identifier: GPL-3.0-or-later
// The admission test of an offered link with the stock and visited lists full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/UrlPolicy.h"

namespace {

std::string Url(const char* kind, int i)
{
    return "http://www.example.com/members/" + std::string(kind) + "/" + std::to_string(i) +
           "/index.html";
}

void FillLists()
{
    ResetCrawlLists();
    for (int i = 0; i < 9999; ++i) {
        AppendStock(Url("stock", i).c_str(), 2);
        std::strcpy(CurrentUrl, Url("visited", i).c_str());
        AddVisited();
    }
}

// Links that pass every test, so each call runs all seven.
void BM_IsAdmissibleNewLink(benchmark::State& state)
{
    FillLists();
    std::vector<std::string> offered;
    for (int i = 0; i < 1024; ++i)
        offered.push_back(Url("offered", i));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsAdmissible(offered[next].c_str()));
        next = (next + 1) & 1023;
    }
    if (StockCount.load() != 9999 || VisitedCount.load() != 9999 ||
        IsAdmissible(offered[0].c_str()) != 1)
        state.SkipWithError("the lists are not as set up");
}
BENCHMARK(BM_IsAdmissibleNewLink)->Unit(benchmark::kNanosecond);

// Links already visited: refused at the visited test.
void BM_IsAdmissibleVisitedLink(benchmark::State& state)
{
    FillLists();
    std::vector<std::string> offered;
    for (int i = 0; i < 1024; ++i)
        offered.push_back(Url("visited", i * 9));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsAdmissible(offered[next].c_str()));
        next = (next + 1) & 1023;
    }
    if (IsAdmissible(offered[0].c_str()) != 0)
        state.SkipWithError("the visited link was admitted");
}
BENCHMARK(BM_IsAdmissibleVisitedLink)->Unit(benchmark::kNanosecond);

}  // namespace
