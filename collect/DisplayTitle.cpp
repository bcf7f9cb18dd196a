// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/DisplayTitle.h"

#include <cstring>

#include "platform/TextConvert.h"
#include "textutil/TextScan.h"
#include "textutil/Utf8.h"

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

namespace {

// A page's charset into UTF-8, with a conversion kept open on each thread (titles come by
// the thousand on a big page); false for UTF-8 itself, and for bytes that do not convert.
bool ConvertFromPageCharset(PageCharset charset, std::string_view text, std::string* utf8)
{
    thread_local TextConverter shiftJis("UTF-8", IconvCharsetName(PageCharset::ShiftJis));
    thread_local TextConverter eucJp("UTF-8", IconvCharsetName(PageCharset::EucJp));
    thread_local TextConverter singleByte("UTF-8", IconvCharsetName(PageCharset::SingleByte));
    TextConverter* converter = nullptr;
    switch (charset) {
    case PageCharset::ShiftJis: converter = &shiftJis; break;
    case PageCharset::EucJp: converter = &eucJp; break;
    case PageCharset::SingleByte: converter = &singleByte; break;
    case PageCharset::Utf8: break;
    }
    return converter && converter->Convert(text.data(), text.size(), utf8);
}

// U+FF61 to U+FF9F are EF BD A1 to EF BD BF and EF BE 80 to EF BE 9F in UTF-8.
int HalfWidthKatakana(const std::string& utf8)
{
    int count = 0;
    for (std::size_t at = 0; at + 2 < utf8.size(); ++at) {
        const unsigned char second = static_cast<unsigned char>(utf8[at + 1]);
        const unsigned char third = static_cast<unsigned char>(utf8[at + 2]);
        if (static_cast<unsigned char>(utf8[at]) == 0xEF &&
            ((second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F)))
            ++count;
    }
    return count;
}

bool IsAscii(std::string_view text)
{
    return !HoldsByteAbove7F(text.data(), text.data() + text.size());
}

}  // namespace

std::string DecodeUnknownText(std::string_view text)
{
    return DecodeUnknownText(text, text);
}

std::string DecodeUnknownText(std::string_view text, std::string_view asCp932)
{
    if (IsUtf8(text))
        return std::string(text);
    std::string cp932;
    std::string eucJp;
    const bool isCp932 = DecodeToUtf8("CP932", asCp932.data(), asCp932.size(), &cp932);
    const bool isEucJp = DecodeToUtf8("EUC-JP", text.data(), text.size(), &eucJp);
    if (isCp932 && (!isEucJp || HalfWidthKatakana(cp932) <= HalfWidthKatakana(eucJp)))
        return cp932;
    if (isEucJp)
        return eucJp;
    std::string latin1;
    DecodeToUtf8("ISO-8859-1", text.data(), text.size(), &latin1);
    return latin1;
}

const char* TitleInUtf8(const char* title, PageCharset charset, char* result)
{
    const std::string_view text(title);
    const bool utf8Already = IsAscii(text) || (charset == PageCharset::Utf8 && IsUtf8(text));
    if (utf8Already && text.size() < TextBufferSize)
        return title;
    std::string utf8;
    if (utf8Already)
        utf8 = text;
    else if (!ConvertFromPageCharset(charset, text, &utf8))
        utf8 = DecodeUnknownText(text);
    CutUtf8Title(utf8, result);
    return result;
}

void CutUtf8Title(std::string_view text, char* result)
{
    const int length = WholeCharacterPrefix(text.data(), static_cast<int>(text.size()), TextBufferSize - 1,
                                            PageCharset::Utf8);
    std::memcpy(result, text.data(), static_cast<std::size_t>(length));
    result[length] = '\0';
}
