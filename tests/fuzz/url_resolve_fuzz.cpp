// Feeds arbitrary page URLs and links through resolution, scoring and admission: every
// result must stay a text of at most 255 characters and every score within 0 to 5.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crawler/CrawlLists.h"
#include "crawler/UrlPolicy.h"
#include "crawler/UrlResolve.h"
#include "textutil/TextScan.h"

namespace {

// Copies bytes up to the first NUL or newline, at most 255 of them; returns the bytes used.
size_t TakeText(const uint8_t* data, size_t size, char* text)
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t used = TakeText(data, size, CurrentUrl);
    ComputeBaseDirectory();
    if (std::strlen(BaseDirectory) > 255)
        std::abort();

    char link[256];
    TakeText(data + used, size - used, link);
    ResolveLink(link);
    if (std::strlen(link) > 255)
        std::abort();
    const int score = ScoreUrl(link);
    if (score < 0 || score > 5)
        std::abort();
    AddStock(link);
    if (StockCount.load() > 100)
        ResetCrawlLists();

    char component[256];
    LastPathComponent(link, component);
    return 0;
}
