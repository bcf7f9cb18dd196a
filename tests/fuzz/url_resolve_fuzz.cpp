// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bases and references through resolution. The input's first line is the
// base, the rest the reference's bytes. Every result must be a text of at most 255 bytes,
// empty when refused; a resolved URL must be its own normal form and resolve to itself
// against any base; its key must be no longer than it, its own key, and start with the
// base directory (a capture's original's); a capture's song and page keys must be their own
// again; every score stays within 0 to 5. Any text can be shown (its host's
// A-labels decoded).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crawler/CrawlLists.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/UrlPolicy.h"
#include "crawler/urls/UrlResolve.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlDisplay.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Bytes up to the first newline, at most 255 of them, NULs left out; returns the bytes used.
size_t TakeLine(const uint8_t* data, size_t size, char* text)
{
    size_t used = 0;
    size_t length = 0;
    while (used < size && data[used] != '\n') {
        if (data[used] != '\0' && length < 255)
            text[length++] = static_cast<char>(data[used]);
        ++used;
    }
    text[length] = '\0';
    return used < size ? used + 1 : used;
}

// result holds a NUL within its 256 bytes.
bool IsText(const char* result)
{
    return std::memchr(result, '\0', TextBufferSize) != nullptr;
}

void CheckResolved(const char* base, const char* url)
{
    char again[TextBufferSize];
    Require(ResolveUrl(base, url, static_cast<int>(std::strlen(url)), again) == 1);
    Require(std::strcmp(again, url) == 0);
    Require(NormaliseUrl(url, again) == 1 && std::strcmp(again, url) == 0);

    char key[TextBufferSize];
    UrlKey(url, key);
    Require(std::strlen(key) <= std::strlen(url));
    UrlKey(key, again);
    Require(std::strcmp(again, key) == 0);

    // A capture's keys, as a song and as a page, are their own keys again.
    char captureKey[TextBufferSize];
    CaptureSongKey(key, captureKey);
    CaptureSongKey(captureKey, again);
    Require(std::strcmp(again, captureKey) == 0);
    CapturePageKey(key, captureKey);
    CapturePageKey(captureKey, again);
    Require(std::strcmp(again, captureKey) == 0);

    // A capture's base directory is its original's.
    Capture capture;
    char directoryOf[TextBufferSize];
    if (SplitCapture(url, &capture))
        UrlKey(capture.original, directoryOf);
    else
        std::strcpy(directoryOf, key);
    ComputeBaseDirectory(url);
    const size_t directoryLength = std::strlen(BaseDirectory);
    Require(directoryLength > 0 && BaseDirectory[directoryLength - 1] == '/');
    Require(std::strncmp(BaseDirectory, directoryOf, directoryLength) == 0);
    UrlForDisplay(url);

    const int score = ScoreUrl(url);
    Require(score >= 0 && score <= 5);
    AddStock(url);
    if (StockCount.load() > 100)
        ResetCrawlLists();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char base[TextBufferSize];
    const size_t used = TakeLine(data, size, base);
    const char* reference = reinterpret_cast<const char*>(data + used);

    char url[TextBufferSize];
    std::memset(url, 'x', sizeof url);
    const int resolved = ResolveUrl(base, reference, static_cast<int>(size - used), url);
    Require(IsText(url));
    Require(resolved == 1 || url[0] == '\0');
    if (resolved == 1)
        CheckResolved(base, url);
    IsTrapUrl(base);   // any text, not only a resolved URL
    UrlForDisplay(base);
    UrlKey(base, url);
    Require(std::strlen(url) <= std::strlen(base));
    return 0;
}
