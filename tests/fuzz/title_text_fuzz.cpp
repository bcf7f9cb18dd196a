// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile bytes as a title: whatever charset a page was read by, or none, the title comes out
// as well-formed UTF-8, a link's of at most 255 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collect/DisplayTitle.h"
#include "textutil/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const PageCharset charset :
         {PageCharset::Utf8, PageCharset::ShiftJis, PageCharset::EucJp, PageCharset::SingleByte}) {
        char result[TextBufferSize];
        const char* title = TitleInUtf8(text.c_str(), charset, result);
        if (std::strlen(title) >= TextBufferSize || !IsUtf8(title))
            std::abort();
    }
    if (!IsUtf8(DecodeUnknownText(text)))
        std::abort();
    return 0;
}
