// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/PageCharset.h"

#include <string>
#include <string_view>

#include "textutil/AsciiCase.h"
#include "textutil/CharsetPrescan.h"
#include "textutil/EncodingLabels.h"

namespace {

bool IsHttpWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the parameter after the ";" at text[*at], and its name in lower case;
// *at is left on the ";" after it, or at the end.
void ReadParameter(std::string_view text, std::size_t* at, std::string* name, std::string* value)
{
    std::size_t i = *at + 1;
    while (i < text.size() && IsHttpWhiteSpace(text[i]))
        ++i;
    name->clear();
    value->clear();
    for (; i < text.size() && text[i] != ';' && text[i] != '='; ++i)
        name->push_back(LowerCaseAscii(text[i]));
    if (i < text.size() && text[i] == '=' && ++i < text.size() && text[i] == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            value->push_back(text[i]);
        }
        while (i < text.size() && text[i] != ';')
            ++i;
    } else {
        for (; i < text.size() && text[i] != ';'; ++i)
            value->push_back(text[i]);
        while (!value->empty() && IsHttpWhiteSpace(value->back()))
            value->pop_back();
    }
    *at = i;
}

bool InRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

bool IsUtf8Continuation(unsigned char c)
{
    return InRange(c, 0x80, 0xBF);
}

bool IsShiftJisTrail(unsigned char c)
{
    return InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFC);
}

bool IsEucJpTrail(unsigned char c)
{
    return InRange(c, 0xA1, 0xFE);
}

// How many bytes after a lead byte its character needs.
int TrailBytesWanted(unsigned char lead, PageCharset charset)
{
    switch (charset) {
    case PageCharset::Utf8:
        return InRange(lead, 0xC2, 0xDF) ? 1 : InRange(lead, 0xE0, 0xEF) ? 2
               : InRange(lead, 0xF0, 0xF4)                            ? 3
                                                                      : 0;
    case PageCharset::ShiftJis:
        return InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC) ? 1 : 0;
    case PageCharset::EucJp:
        return lead == 0x8F ? 2 : lead == 0x8E || InRange(lead, 0xA1, 0xFE) ? 1 : 0;
    case PageCharset::SingleByte:
        break;
    }
    return 0;
}

bool IsTrail(unsigned char c, PageCharset charset)
{
    switch (charset) {
    case PageCharset::Utf8:
        return IsUtf8Continuation(c);
    case PageCharset::ShiftJis:
        return IsShiftJisTrail(c);
    case PageCharset::EucJp:
        return IsEucJpTrail(c);
    case PageCharset::SingleByte:
        break;
    }
    return false;
}

}  // namespace

// Its lead and the trail bytes that follow it, up to as many as the lead wants.
int CharacterLength(const char* text, int length, int at, PageCharset charset)
{
    const int wanted = TrailBytesWanted(static_cast<unsigned char>(text[at]), charset);
    int bytes = 1;
    while (bytes <= wanted && at + bytes < length &&
           IsTrail(static_cast<unsigned char>(text[at + bytes]), charset))
        ++bytes;
    return bytes;
}

bool CharsetOfContentType(const char* contentType, PageCharset* charset)
{
    const std::string_view text(contentType);
    std::string name;
    std::string value;
    for (std::size_t at = text.find(';'); at < text.size();) {
        ReadParameter(text, &at, &name, &value);
        if (name == "charset" && !value.empty())
            return CharsetOfLabel(value, charset);
    }
    return false;
}

PageCharset CharsetOfPage(const char* contentType, const char* page, int length)
{
    PageCharset charset = PageCharset::Utf8;
    if ((contentType && CharsetOfContentType(contentType, &charset)) ||
        PrescanCharset(page, length, &charset))
        return charset;
    return PageCharset::Utf8;
}

// Shift_JIS trail bytes include ASCII letters and "\", so a character's start can only be
// found by walking from the front; the other charsets are walked the same way.
int WholeCharacterPrefix(const char* text, int length, int limit, PageCharset charset)
{
    if (length <= limit)
        return length;
    int at = 0;
    for (;;) {
        const int next = at + CharacterLength(text, length, at, charset);
        if (next > limit)
            return at;
        at = next;
    }
}
