// SPDX-License-Identifier: GPL-3.0-or-later
// The crawler's side of bench/link_fidelity.sh: every link of each page as the crawl reads
// and resolves it. Reads "PATH<TAB>URL" lines (a page's file and the URL it is served at);
// prints "page URL<TAB>link URL" for each link of each page, in page order.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "crawler/page/ResolvedLinks.h"
#include "fetch/HttpGet.h"

namespace {

void DumpPage(const std::string& path, const std::string& pageUrl)
{
    std::ifstream file(path, std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    page.resize(std::min<std::size_t>(page.size(), PageBufferSize - 1));   // as a fetch keeps it
    const int length = static_cast<int>(page.size());
    ResolvedLinkReader reader(pageUrl.c_str(), page.c_str(), length,
                              CharsetOfPage(nullptr, page.c_str(), length));
    ResolvedLink link;
    while (reader.Next(&link))
        if (link.kind != LinkKind::Base)
            std::printf("%s\t%s\n", pageUrl.c_str(), link.url);
}

}  // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            DumpPage(line.substr(0, tab), line.substr(tab + 1));
    }
    return 0;
}
