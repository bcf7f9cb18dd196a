// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile bytes for the link scanner and URL resolution. The input's first line is the page
// URL, the rest the page, taken as an answer read as a page is. Transfers are aborted
// first, so MIDI links fail at once and no byte reaches the network or the disk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/urls/UrlResolve.h"
#include "platform/HttpClient.h"
#include "textutil/TextScan.h"

namespace {

void ResolveAsLink(const uint8_t* data, size_t size)
{
    char url[TextBufferSize];
    ResolveUrl(CurrentUrl, reinterpret_cast<const char*>(data), static_cast<int>(size), url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool aborted = (AbortTransfers(), true);
    (void)aborted;
    ResetCrawlLists();
    g_searching.store(1);

    const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t urlLength = newline ? static_cast<size_t>(newline - data) : 0;
    const size_t copied = urlLength < sizeof CurrentUrl - 1 ? urlLength : sizeof CurrentUrl - 1;
    std::memcpy(CurrentRequest, data, copied);
    CurrentRequest[copied] = 0;
    UrlKey(CurrentRequest, CurrentUrl);
    ComputeBaseDirectory(CurrentRequest);

    const size_t pageStart = newline ? urlLength + 1 : 0;
    ResolveAsLink(data + pageStart, size - pageStart);
    TakePageAnswer({CurrentRequest, "text/html", "",
                    std::string(reinterpret_cast<const char*>(data) + pageStart, size - pageStart)});
    ProcessPage();
    return 0;
}
