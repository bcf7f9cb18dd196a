// Comparisons of bytes that fold the ASCII letters only; bytes of 0x80 and above compare
// as they are, whatever the page's encoding.
#pragma once

#include <cstring>

inline char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 1 when the length bytes of text are lowerWord, ASCII letters in any case.
inline int EqualsIgnoringCase(const char* text, int length, const char* lowerWord)
{
    int at = 0;
    for (; at < length && lowerWord[at]; ++at)
        if (AsciiLower(text[at]) != lowerWord[at])
            return 0;
    return at == length && lowerWord[at] == '\0' ? 1 : 0;
}

// 1 when the length bytes of text end in lowerSuffix, ASCII letters in any case.
inline int EndsWithIgnoringCase(const char* text, int length, const char* lowerSuffix)
{
    const int suffixLength = static_cast<int>(std::strlen(lowerSuffix));
    if (length < suffixLength)
        return 0;
    return EqualsIgnoringCase(text + length - suffixLength, suffixLength, lowerSuffix);
}
