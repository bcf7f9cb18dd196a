// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/TextScan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Window.h"

namespace {

// The bytes of pattern after its first equal text's bytes from there on. A text's NUL
// differs from every pattern byte, so the comparison never passes the text's end.
bool RestMatches(const char* pattern, const char* text)
{
    for (; *pattern; ++pattern, ++text)
        if (*pattern != *text)
            return false;
    return true;
}

}  // namespace

PatternSet::PatternSet(const char* const* patterns, int count)
    : patterns_(patterns), equalTo_(), startingWith_()
{
    for (int i = 0; i < count && i < 64; ++i) {
        const unsigned char first = static_cast<unsigned char>(patterns[i][0]);
        const unsigned long long bit = 1ull << i;
        if (patterns[i][0] != '\0' && patterns[i][1] == '\0')
            equalTo_[first] |= bit;
        else
            startingWith_[PairBucket(first, static_cast<unsigned char>(patterns[i][1]))] |= bit;
    }
}

// A pair bucket shared by other pairs only adds candidates; each is compared whole.
unsigned long long PatternSet::FoundIn(const char* text) const
{
    unsigned long long found = 0;
    for (; *text; ++text) {
        const unsigned char first = static_cast<unsigned char>(text[0]);
        unsigned long long candidates =
            (equalTo_[first] | startingWith_[PairBucket(first, static_cast<unsigned char>(text[1]))]) & ~found;
        for (; candidates; candidates &= candidates - 1) {
            const int pattern = __builtin_ctzll(candidates);
            if (RestMatches(patterns_[pattern], text))
                found |= 1ull << pattern;
        }
    }
    return found;
}

void CopyRange(int first, int last, const char* source, char* destination)
{
    const long long length = static_cast<long long>(last) - first + 1;
    if (length >= TextBufferSize) {
        ActiveWindow().SetText(IDC_STATUS, "256文字以上の長さの言葉が含まれていました。");
        destination[0] = '\0';
        return;
    }
    int written = 0;
    for (int i = first; i <= last && source[i] != '\0'; ++i)
        if (source[i] != '\r' && source[i] != '\n')
            destination[written++] = source[i];
    destination[written] = '\0';
}

int CountOccurrences(const char* pattern, const char* text)
{
    if (*pattern == '\0')
        return 0;
    int count = 0;
    if (pattern[1] == '\0') {   // one byte: a "/" of a URL
        for (const char* at = std::strchr(text, *pattern); at; at = std::strchr(at + 1, *pattern))
            ++count;
        return count;
    }
    for (const char* at = std::strstr(text, pattern); at; at = std::strstr(at + 1, pattern))
        ++count;
    return count;
}

void LastPathComponent(const char* text, char* destination)
{
    const int last = static_cast<int>(std::strlen(text)) - 1;
    int slash = last;
    while (slash >= 0 && text[slash] != '/')
        --slash;
    CopyRange(slash + 1, last, text, destination);
}

void PadNumber(int value, char* destination, int width)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    const int room = TextBufferSize - 1 - length;
    const int zeros = width - length < room ? width - length : room;
    int written = 0;
    for (; written < zeros; ++written)
        destination[written] = '0';
    std::memcpy(destination + written, digits, static_cast<size_t>(length) + 1);
}

char* NewTextBlock(const char* text)
{
    char* block = static_cast<char*>(std::malloc(TextBufferSize));
    if (block) {
        const std::size_t length = strnlen(text, TextBufferSize - 1);
        std::memcpy(block, text, length);
        block[length] = '\0';
    }
    return block;
}
