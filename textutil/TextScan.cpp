#include "textutil/TextScan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Window.h"

namespace {

// The window of positions searched before the next one is tried; it doubles up to the
// largest size, so a search costs about the distance to its match, not the rest of the text.
constexpr int FirstScanWindow = 64;
constexpr int LargestScanWindow = 65536;

// The bytes of pattern after its first equal text's bytes from there on. A text's NUL
// differs from every pattern byte, so the comparison never passes the text's end.
bool RestMatches(const char* pattern, const char* text)
{
    for (; *pattern; ++pattern, ++text)
        if (*pattern != *text)
            return false;
    return true;
}

// The first position in [from, to) where pattern begins, or to when there is none.
int FindPattern(int from, int to, const char* pattern, const char* text)
{
    if (*pattern == '\0')
        return from;
    while (from < to) {
        const void* hit = std::memchr(text + from, static_cast<unsigned char>(*pattern),
                                      static_cast<size_t>(to - from));
        if (!hit)
            return to;
        const int at = static_cast<int>(static_cast<const char*>(hit) - text);
        if (RestMatches(pattern + 1, text + at + 1))
            return at;
        from = at + 1;
    }
    return to;
}

}  // namespace

int FindFirstOf(int start, int end, int* position, const char* const* patterns, int count,
                const char* text)
{
    *position = end;
    if (count <= 0 || start >= end)
        return 0;
    int windowSize = FirstScanWindow;
    for (int from = start;;) {
        const int to = end - from > windowSize ? from + windowSize : end;
        int best = to;
        for (int i = 0; i < count && best > from; ++i)
            best = FindPattern(from, best, patterns[i], text);
        if (best < to) {
            *position = best;
            return 1;
        }
        if (to == end)
            return 0;
        from = to;
        if (windowSize < LargestScanWindow)
            windowSize *= 2;
    }
}

int ContainsAny(const char* const* patterns, int count, const char* text)
{
    int position = 0;
    return FindFirstOf(0, static_cast<int>(std::strlen(text)), &position, patterns, count, text);
}

PatternSet::PatternSet(const char* const* patterns, int count)
    : patterns_(patterns), equalTo_(), startingWith_()
{
    for (int i = 0; i < count && i < 32; ++i) {
        const unsigned char first = static_cast<unsigned char>(patterns[i][0]);
        if (patterns[i][0] != '\0' && patterns[i][1] == '\0')
            equalTo_[first] |= 1u << i;
        else
            startingWith_[PairBucket(first, static_cast<unsigned char>(patterns[i][1]))] |= 1u << i;
    }
}

// A pair bucket shared by other pairs only adds candidates; each is compared whole.
int PatternSet::FoundIn(const char* text) const
{
    for (; *text; ++text) {
        const unsigned char first = static_cast<unsigned char>(text[0]);
        unsigned int candidates =
            equalTo_[first] | startingWith_[PairBucket(first, static_cast<unsigned char>(text[1]))];
        for (; candidates; candidates &= candidates - 1)
            if (RestMatches(patterns_[__builtin_ctz(candidates)], text))
                return 1;
    }
    return 0;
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

char LastChar(const char* text)
{
    const size_t length = std::strlen(text);
    return length ? text[length - 1] : '\0';
}

int CountOccurrences(const char* pattern, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    const char* const patterns[] = {pattern};
    int count = 0;
    int start = 0;
    int position = 0;
    while (FindFirstOf(start, length, &position, patterns, 1, text)) {
        ++count;
        start = position + 1;
        if (start >= length)
            break;
    }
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
