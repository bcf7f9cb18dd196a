// SPDX-License-Identifier: GPL-3.0-or-later
// The link reader over the 256 KiB page of 5000 anchors, and over pages built to make a
// scan that looks back or ahead slow. Each runs at three sizes: a linear scan takes the
// same time per byte at all three (the bytes_per_second column).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/LinkPage.h"
#include "crawler/page/PageLinks.h"

namespace {

constexpr int FullPage = LinkPageBytes - 1;

// The link page's first size bytes after prefix.
std::string AfterPrefix(const std::string& prefix, int size)
{
    return (prefix + BuildLinkPage()).substr(0, static_cast<size_t>(size));
}

std::string AnchorPage(int size)
{
    return AfterPrefix("", size);
}

// The link page holds no "'", so the value runs to the page's end.
std::string UnclosedQuotePage(int size)
{
    return AfterPrefix("<a href='x", size);
}

// The filler's comment ends are broken up, so the first comment runs to the page's end.
std::string UnclosedCommentPage(int size)
{
    std::string page = AfterPrefix("<!-- x ", size);
    for (size_t end = page.find("-->"); end != std::string::npos; end = page.find("-->", end))
        page[end + 1] = ' ';
    return page;
}

// 100000 "<" in a row at the full size, as many for each byte at the others.
std::string LessThanRunPage(int size)
{
    const int run = static_cast<int>(100000LL * size / FullPage);
    return AfterPrefix(std::string(static_cast<size_t>(run), '<'), size);
}

// One tag of thousands of attributes, closed at the page's end.
std::string GiantTagPage(int size)
{
    std::string page = "<a";
    for (int i = 0; static_cast<int>(page.size()) < size - 32; ++i)
        page += " data-n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return page + " href=x>";
}

template <std::string (*Build)(int)>
void BM_ReadLinks(benchmark::State& state)
{
    const std::string page = Build(static_cast<int>(state.range(0)));
    PageLink link;
    int links = 0;
    for (auto _ : state) {
        PageLinkReader reader(page.data(), static_cast<int>(page.size()), PageCharset::Utf8);
        links = 0;
        while (reader.Next(&link))
            ++links;
        benchmark::DoNotOptimize(link.value[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
    state.counters["links"] = links;
}

void PageSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(FullPage / 4)->Arg(FullPage / 2)->Arg(FullPage)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(BM_ReadLinks, AnchorPage)->Apply(PageSizes);
BENCHMARK_TEMPLATE(BM_ReadLinks, UnclosedQuotePage)->Apply(PageSizes);
BENCHMARK_TEMPLATE(BM_ReadLinks, UnclosedCommentPage)->Apply(PageSizes);
BENCHMARK_TEMPLATE(BM_ReadLinks, LessThanRunPage)->Apply(PageSizes);
BENCHMARK_TEMPLATE(BM_ReadLinks, GiantTagPage)->Apply(PageSizes);

}  // namespace
