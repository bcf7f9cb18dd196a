// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/MediaType.h"

#include <string_view>

#include "textutil/AsciiCase.h"

bool IsMediaType(const char* contentType, const char* type)
{
    std::string_view named(contentType);
    named = named.substr(0, named.find(';'));
    while (!named.empty() && (named.front() == ' ' || named.front() == '\t'))
        named.remove_prefix(1);
    while (!named.empty() && (named.back() == ' ' || named.back() == '\t'))
        named.remove_suffix(1);
    return EqualsIgnoringAsciiCase(named, type);
}
