// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes as a catalogue, whole and in pieces of a size the input chooses: the
// pieces must not change the lines read, and every line read must keep the rules: a
// number of at most MostEntryNumber, a URL of at most 255 bytes that starts with
// http:// or https://, a title of at most 255 bytes.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collect/CatalogueLine.h"

namespace {

std::vector<std::string> ReadInPieces(const char* bytes, size_t size, size_t piece)
{
    std::vector<std::string> lines;
    CatalogueLineReader reader([&](const CatalogueLine& line) {
        const size_t urlLength = std::strlen(line.url);
        if (line.number < 0 || line.number > MostEntryNumber || urlLength > 255 ||
            std::strlen(line.title) > 255 ||
            (strncasecmp(line.url, "http://", 7) != 0 && strncasecmp(line.url, "https://", 8) != 0))
            std::abort();
        lines.push_back(std::to_string(line.number) + "," + line.title + "," + line.url);
    });
    for (size_t at = 0; at < size; at += piece)
        reader.Feed(bytes + at, size - at < piece ? size - at : piece);
    reader.Finish();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    if (ReadInPieces(bytes, size - 1, size) != ReadInPieces(bytes, size - 1, piece))
        std::abort();
    return 0;
}
