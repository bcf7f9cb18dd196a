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

}  // namespace

bool EndsWithFileType(const char* text, int length, FileTypeSuffixes type)
{
    const std::string_view whole(text, static_cast<std::size_t>(length));
    for (int i = 0; i < type.count; ++i)
        if (EndsWithIgnoringAsciiCase(whole, type.suffixes[i]))
            return true;
    return false;
}

// A suffix holds no "/", so the path ends in it exactly when its last segment does.
int NamesFileType(const char* url, FileTypeSuffixes type)
{
    const UrlParts parts = SplitUrl(url, static_cast<int>(std::strlen(url)));
    if (EndsWithFileType(parts.path.start, parts.path.length, type))
        return 1;
    return parts.query.Defined() && HasValueOfType(parts.query, type) ? 1 : 0;
}
