// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/UrlParts.h"

#include <initializer_list>

#include "textutil/TextScan.h"

namespace {

// The bytes a scheme may hold: a letter first, then letters, digits, "+", "-" and ".".
enum : unsigned char { SchemeStart = 1, SchemeByte = 2 };

struct SchemeBytes {
    unsigned char of[256] = {};

    constexpr SchemeBytes()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            of[c] = of[c - 'a' + 'A'] = SchemeStart | SchemeByte;
        for (int c = '0'; c <= '9'; ++c)
            of[c] = SchemeByte;
        for (const char c : {'+', '-', '.'})
            of[static_cast<unsigned char>(c)] = SchemeByte;
    }

    bool Is(char c, unsigned char kind) const { return of[static_cast<unsigned char>(c)] & kind; }
};

constexpr SchemeBytes schemeBytes;

// The scheme's length when text starts with one and its ":", else -1.
int SchemeLength(const char* text, int length)
{
    if (length == 0 || !schemeBytes.Is(text[0], SchemeStart))
        return -1;
    int at = 1;
    while (at < length && schemeBytes.Is(text[at], SchemeByte))
        ++at;
    return at < length && text[at] == ':' ? at : -1;
}

UrlPart Range(const char* from, const char* to)
{
    return {from, static_cast<int>(to - from)};
}

}  // namespace

// The fragment starts at the first "#", the query at the first "?" before it, and the
// authority ends at the first "/" before either: the split of RFC 3986 appendix B, with
// each part found by one search.
UrlParts SplitUrl(const char* text, int length)
{
    const char* end = text + length;
    const char* hash = FindByte(text, end, '#');
    const char* fragmentStart = hash ? hash : end;
    const char* question = FindByte(text, fragmentStart, '?');
    const char* queryStart = question ? question : fragmentStart;

    UrlParts parts{};
    const int schemeLength = SchemeLength(text, static_cast<int>(queryStart - text));
    parts.scheme = {text, schemeLength};
    const char* at = schemeLength < 0 ? text : text + schemeLength + 1;

    parts.authority = {at, -1};
    if (queryStart - at >= 2 && at[0] == '/' && at[1] == '/') {
        const char* slash = FindByte(at + 2, queryStart, '/');
        const char* authorityEnd = slash ? slash : queryStart;
        parts.authority = Range(at + 2, authorityEnd);
        at = authorityEnd;
    }
    parts.path = Range(at, queryStart);
    parts.query = question ? Range(question + 1, fragmentStart) : UrlPart{fragmentStart, -1};
    parts.fragment = hash ? Range(hash + 1, end) : UrlPart{end, -1};
    return parts;
}
