// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/DisplayTitle.h"

#include <cstring>

#include "platform/TextConvert.h"

const char* IconvCharsetName(PageCharset charset)
{
    switch (charset) {
    case PageCharset::ShiftJis: return "CP932";
    case PageCharset::EucJp: return "EUC-JP";
    case PageCharset::SingleByte: return "WINDOWS-1252";
    case PageCharset::Utf8: break;
    }
    return nullptr;
}

std::string TitleForDisplay(const char* title, PageCharset charset)
{
    const char* name = IconvCharsetName(charset);
    std::string shown;
    if (DecodeToUtf8(name ? name : "UTF-8", title, std::strlen(title), &shown))
        return shown;
    return RestoredTitleForDisplay(title);
}

std::string RestoredTitleForDisplay(const char* title)
{
    const std::size_t length = std::strlen(title);
    std::string shown;
    for (const char* charset : {"UTF-8", "CP932", "EUC-JP"})
        if (DecodeToUtf8(charset, title, length, &shown))
            return shown;
    DecodeToUtf8("ISO-8859-1", title, length, &shown);
    return shown;
}
