// SPDX-License-Identifier: GPL-3.0-or-later
// One link's resolution against its page, and the tests every resolved link then meets, over
// a mix of the link shapes of real pages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collect/MidiDownload.h"
#include "crawler/urls/UrlResolve.h"

namespace {

const char pageUrl[] = "http://www.example.com/members/user/midi/index.html";

// 1024 links: same-directory pages and songs, "../" and "../../", root-relative,
// scheme-relative and absolute ones, queries, fragments, "./", a default port, a mail link.
std::vector<std::string> LinkMix()
{
    const char* const shapes[] = {
        "song%d.mid",
        "page%d.html",
        "../index%d.html",
        "../../other/p%d.html#top",
        "/cgi-bin/dl.cgi?file=s%d.mid&x=1",
        "//cdn.example.net/pics/%d/",
        "http://Another.Example.org/~user/music/%d.htm",
        "./sub/list.html?page=%d",
        "#section%d",
        "https://www.example.com:443/secure/%d/",
        "mailto:user%d@example.com",
        "songs/%d/../theme.MID",
    };
    std::vector<std::string> links;
    char link[256];
    for (int i = 0; links.size() < 1024; ++i)
        for (const char* shape : shapes) {
            std::snprintf(link, sizeof link, shape, i);
            links.push_back(link);
        }
    links.resize(1024);
    return links;
}

void BM_ResolveUrl(benchmark::State& state)
{
    const std::vector<std::string> links = LinkMix();
    char result[256];
    size_t next = 0;
    int resolved = 0;
    for (auto _ : state) {
        const std::string& link = links[next];
        resolved += ResolveUrl(pageUrl, link.data(), static_cast<int>(link.size()), result);
        benchmark::DoNotOptimize(result);
        next = (next + 1) & 1023;
    }
    ResolveUrl(pageUrl, "../../x.html", 12, result);
    if (resolved == 0 || std::strcmp(result, "http://www.example.com/members/x.html") != 0)
        state.SkipWithError("the links did not resolve");
}
BENCHMARK(BM_ResolveUrl)->Unit(benchmark::kNanosecond);

// The MIDI test and the trap guard of each resolved link.
void BM_ResolvedLinkTests(benchmark::State& state)
{
    std::vector<std::string> urls;
    char result[256];
    for (const std::string& link : LinkMix())
        if (ResolveUrl(pageUrl, link.data(), static_cast<int>(link.size()), result))
            urls.push_back(result);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsMidiLink(urls[next].c_str()) + IsTrapUrl(urls[next].c_str()));
        next = (next + 1) % urls.size();
    }
}
BENCHMARK(BM_ResolvedLinkTests)->Unit(benchmark::kNanosecond);

}  // namespace
