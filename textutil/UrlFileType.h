// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a URL names a file of some type: its path's last segment, or a value of its query,
// ends in one of the type's suffixes, in any letter case. No escape is decoded.
#pragma once

#include <string_view>

// The suffixes (".mid", ".jpg", ...), in lower case, outlive every call.
struct FileTypeSuffixes {
    const std::string_view* suffixes;
    int count;
};

// 1 when url's path, or a value of its query (the text after the first "=" of a piece
// between "&"s), ends in one of the suffixes; a piece without "=" has no value.
int NamesFileType(const char* url, FileTypeSuffixes type);

// text[0, length) ends in one of the suffixes.
bool EndsWithFileType(const char* text, int length, FileTypeSuffixes type);
