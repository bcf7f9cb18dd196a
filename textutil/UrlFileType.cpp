// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/UrlFileType.h"

#include <cstring>
#include <string_view>

#include "textutil/AsciiCase.h"
#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

namespace {

bool HasValueOfType(UrlPart query, FileTypeSuffixes type)
{
    const char* end = query.start + query.length;
    for (const char* piece = query.start;;) {
        const char* ampersand = FindByte(piece, end, '&');
        const char* pieceEnd = ampersand ? ampersand : end;
        const char* equals = FindByte(piece, pieceEnd, '=');
        if (equals && EndsWithFileType(equals + 1, static_cast<int>(pieceEnd - equals - 1), type))
            return true;
        if (!ampersand)
            return false;
        piece = ampersand + 1;
    }
}

// A suffix the path or a value ends in is followed by the text's end, "?", "#" or "&": a
// text in which no such end follows a suffix is told apart without splitting it, most often
// by one look at its end.
bool MayNameFileType(const char* url, FileTypeSuffixes type)
{
    for (std::size_t at = std::strcspn(url, "?#&");; at += 1 + std::strcspn(url + at + 1, "?#&")) {
        if (EndsWithFileType(url, static_cast<int>(at), type))
            return true;
        if (url[at] == '\0')
            return false;
    }
}

}  // namespace

// The last byte tells most suffixes apart before they are compared whole.
bool EndsWithFileType(const char* text, int length, FileTypeSuffixes type)
{
    if (length == 0)
        return false;
    const std::string_view whole(text, static_cast<std::size_t>(length));
    const char last = LowerCaseAscii(whole.back());
    for (int i = 0; i < type.count; ++i)
        if (type.suffixes[i].back() == last && EndsWithIgnoringAsciiCase(whole, type.suffixes[i]))
            return true;
    return false;
}

// A suffix holds no "/", so the path ends in it exactly when its last segment does.
int NamesFileType(const char* url, FileTypeSuffixes type)
{
    if (!MayNameFileType(url, type))
        return 0;
    const UrlParts parts = SplitUrl(url, static_cast<int>(std::strlen(url)));
    if (EndsWithFileType(parts.path.start, parts.path.length, type))
        return 1;
    return parts.query.Defined() && HasValueOfType(parts.query, type) ? 1 : 0;
}
