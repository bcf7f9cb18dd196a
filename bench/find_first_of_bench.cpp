// The anchor search of a page walk: from each link to the next over a 256 KiB page with
// 5000 links, as link extraction does it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "textutil/TextScan.h"

namespace {

constexpr int PageBytes = 262144;
constexpr int Links = 5000;

// Ordinary markup: text with many "h" and "H" (the patterns' first bytes) between links.
std::vector<char> MakePage()
{
    const std::string filler =
        "<p>Here the <b>hobby</b> page has tables, headings and HTML history.</p>\n";
    const int perLink = PageBytes / Links;
    std::string page;
    for (int i = 0; i < Links; ++i) {
        std::string link = "<a href=\"midi/song" + std::to_string(i) + ".mid\">Song</a>";
        while (static_cast<int>(link.size()) < perLink)
            link += filler[link.size() % filler.size()];
        page += link;
    }
    page.resize(PageBytes, ' ');
    std::vector<char> buffer(page.begin(), page.end());
    buffer.push_back('\0');
    return buffer;
}

void BM_AnchorWalk(benchmark::State& state)
{
    const std::vector<char> page = MakePage();
    const char* const anchors[] = {"HREF=\"", "href=\""};
    int found = 0;
    for (auto _ : state) {
        found = 0;
        int position = 0;
        for (int start = 0; FindFirstOf(start, PageBytes, &position, anchors, 2, page.data());
             start = position + 6)
            ++found;
        benchmark::DoNotOptimize(found);
    }
    if (found != Links)
        state.SkipWithError("the walk did not find every link");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PageBytes);
}
BENCHMARK(BM_AnchorWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
