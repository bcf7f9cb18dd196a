// SPDX-License-Identifier: GPL-3.0-or-later
// The page the page-scan benchmarks read: 256 KiB of markup holding 5000 anchors to pages
// (no MIDI file), every tenth one already visited and every tenth one already in the stock
// list, the rest new; filler comments after them.
#pragma once

#include <string>

constexpr int LinkPageAnchors = 5000;
// The page's size, its NUL included: the page limit of earlier versions.
constexpr int LinkPageBytes = 262144;

inline std::string BuildLinkPage()
{
    std::string page = "<html><head><title>Links</title></head><body>\n";
    for (int i = 0; i < LinkPageAnchors; ++i) {
        const char* kind = i % 10 == 3 ? "visited" : i % 10 == 7 ? "stock" : "new";
        page += "<a href=\"" + std::string(kind) + "/p" + std::to_string(i) + ".html\">Page " +
                std::to_string(i) + "</a>\n";
    }
    page += "</body></html>\n";
    while (page.size() < LinkPageBytes - 1)
        page += "<!-- filler -->";
    page.resize(LinkPageBytes - 1);
    return page;
}
