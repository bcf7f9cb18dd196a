// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/PageCharset.h"

#include <cstring>

#include "textutil/AsciiCase.h"

namespace {

struct CharsetName {
    const char* name;   // lower case
    PageCharset charset;
};

// The labels browsers accept for the three multi-byte families, and the common spellings
// of Japanese pages besides (cp932, eucjp).
const CharsetName multiByteNames[] = {
    {"utf-8", PageCharset::Utf8},
    {"utf8", PageCharset::Utf8},
    {"unicode-1-1-utf-8", PageCharset::Utf8},
    {"unicode11utf8", PageCharset::Utf8},
    {"unicode20utf8", PageCharset::Utf8},
    {"x-unicode20utf8", PageCharset::Utf8},
    {"shift_jis", PageCharset::ShiftJis},
    {"shift-jis", PageCharset::ShiftJis},
    {"sjis", PageCharset::ShiftJis},
    {"x-sjis", PageCharset::ShiftJis},
    {"windows-31j", PageCharset::ShiftJis},
    {"cp932", PageCharset::ShiftJis},
    {"ms932", PageCharset::ShiftJis},
    {"ms_kanji", PageCharset::ShiftJis},
    {"csshiftjis", PageCharset::ShiftJis},
    {"euc-jp", PageCharset::EucJp},
    {"x-euc-jp", PageCharset::EucJp},
    {"eucjp", PageCharset::EucJp},
    {"cseucpkdfmtjapanese", PageCharset::EucJp},
};

constexpr int LongestKnownName = 19;
constexpr int DeclarationScanLength = 1024;

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

bool IsWordAt(const char* text, int length, int at, const char* lowerWord)
{
    for (; *lowerWord; ++lowerWord, ++at)
        if (at >= length || LowerCaseAscii(text[at]) != *lowerWord)
            return false;
    return true;
}

PageCharset CharsetNamed(const char* name, int length)
{
    if (length > LongestKnownName)
        return PageCharset::SingleByte;
    char lowered[LongestKnownName + 1];
    for (int i = 0; i < length; ++i)
        lowered[i] = LowerCaseAscii(name[i]);
    lowered[length] = '\0';
    for (const CharsetName& known : multiByteNames)
        if (std::strcmp(lowered, known.name) == 0)
            return known.charset;
    return PageCharset::SingleByte;
}

// The name declared by the "charset" that ends before at: its start, and its length (0
// when no "=" and name follow).
int DeclaredNameAt(const char* text, int length, int* at)
{
    int i = *at;
    while (i < length && text[i] == ' ')
        ++i;
    if (i >= length || text[i] != '=')
        return 0;
    ++i;
    while (i < length && (text[i] == ' ' || text[i] == '"' || text[i] == '\''))
        ++i;
    int end = i;
    while (end < length && IsNameChar(text[end]))
        ++end;
    *at = i;
    return end - i;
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

bool FindCharsetDeclaration(const char* text, int length, PageCharset* charset)
{
    for (int i = 0; i < length; ++i) {
        if (!IsWordAt(text, length, i, "charset"))
            continue;
        int name = i + 7;
        const int nameLength = DeclaredNameAt(text, length, &name);
        if (nameLength > 0) {
            *charset = CharsetNamed(text + name, nameLength);
            return true;
        }
    }
    return false;
}

PageCharset CharsetOfPage(const char* contentType, const char* page, int length)
{
    PageCharset charset = PageCharset::Utf8;
    if (contentType &&
        FindCharsetDeclaration(contentType, static_cast<int>(std::strlen(contentType)), &charset))
        return charset;
    const int scanned = length < DeclarationScanLength ? length : DeclarationScanLength;
    if (FindCharsetDeclaration(page, scanned, &charset))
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
