// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII letter case, for the names and keys that protocols compare without regard to case;
// every byte but A to Z stays as it is, whatever the locale or the page's encoding.
#pragma once

#include <cstddef>
#include <string_view>

inline char LowerCaseAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerCaseAscii(a[i]) != LowerCaseAscii(b[i]))
            return false;
    return true;
}

inline bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}
