// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/ArchiveInserts.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view ScriptIncludeEnd = "<!-- End Wayback Rewrite JS Include -->";

struct InsertMarkers {
    std::string_view begin;
    std::string_view end;
};

const InsertMarkers insertMarkers[] = {
    {"<!-- BEGIN WAYBACK TOOLBAR INSERT -->", "<!-- END WAYBACK TOOLBAR INSERT -->"},
    {"<!-- WB Insert -->", "<!-- End WB Insert -->"},
};

// Cuts page[from, to) out of page[0, *length).
void Cut(char* page, std::size_t* length, std::size_t from, std::size_t to)
{
    std::memmove(page + from, page + to, *length - to);
    *length -= to - from;
}

}  // namespace

std::size_t CutArchiveInserts(char* page, std::size_t length)
{
    const std::size_t original = length;
    const std::size_t scriptEnd = std::string_view(page, length).find(ScriptIncludeEnd);
    if (scriptEnd != std::string_view::npos)
        Cut(page, &length, 0, scriptEnd + ScriptIncludeEnd.size());
    for (const InsertMarkers& markers : insertMarkers) {
        for (std::size_t from = 0;;) {
            const std::string_view text(page, length);
            const std::size_t begin = text.find(markers.begin, from);
            const std::size_t end =
                begin == std::string_view::npos ? begin : text.find(markers.end, begin + markers.begin.size());
            if (end == std::string_view::npos)
                break;
            Cut(page, &length, begin, end + markers.end.size());
            from = begin;
        }
    }
    std::memset(page + length, 0, original - length);
    return length;
}
