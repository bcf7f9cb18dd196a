// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes as a search file; with the first byte odd, the rest gets a header whose
// length and digest are right, so the records themselves are explored too. A file that
// parses must hold lists the crawl lists can take, and write back into bytes that parse to
// the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crawler/CrawlLists.h"
#include "crawler/SearchFile.h"
#include "tests/support/DigestHex.h"

namespace {

bool SameLists(const SearchSnapshot& a, const SearchSnapshot& b)
{
    if (a.stock.size() != b.stock.size() || a.visited != b.visited ||
        a.visitedHashes != b.visitedHashes)
        return false;
    for (size_t i = 0; i < a.stock.size(); ++i)
        if (a.stock[i].url != b.stock[i].url || a.stock[i].score != b.stock[i].score)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        bytes = "tunehound-search 1 " + std::to_string(bytes.size()) + " " + Sha256Hex(bytes) + "\n" + bytes;
    SearchSnapshot snapshot;
    if (!ParseSearchFile(bytes.data(), bytes.size(), &snapshot))
        return 0;
    if (snapshot.stock.size() > static_cast<size_t>(ListCap) ||
        snapshot.visited.size() > static_cast<size_t>(ListCap) ||
        snapshot.visitedHashes.size() > MostSavedVisitedHashes)
        std::abort();
    for (const std::string& url : snapshot.visited)
        if (url.size() > 255 || url.find('\0') != std::string::npos)
            std::abort();
    for (const SearchSnapshot::Stock& entry : snapshot.stock)
        if (entry.url.size() > 255 || entry.url.find('\0') != std::string::npos)
            std::abort();
    const std::string written = SearchFileBytes(snapshot);
    SearchSnapshot again;
    if (!ParseSearchFile(written.data(), written.size(), &again) || !SameLists(snapshot, again))
        std::abort();
    return 0;
}
