// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-level text primitives that every scan of URLs and page text is built on.
// Texts are NUL-terminated byte strings; nothing is decoded or case-folded.
#pragma once

#include <cstring>

// Size of every URL, link, title and name buffer: at most 255 characters and a NUL.
constexpr int TextBufferSize = 256;

// The first byte c in [from, end), or null.
inline const char* FindByte(const char* from, const char* end, char c)
{
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

// Whether a byte of [start, end) is above 0x7F: text that is not ASCII alone.
inline bool HoldsByteAbove7F(const char* start, const char* end)
{
    for (const char* at = start; at < end; ++at)
        if (static_cast<unsigned char>(*at) > 0x7F)
            return true;
    return false;
}

// A fixed list of up to 64 patterns, all looked for in a text in one pass over it, each
// matching anywhere, byte for byte: at each position only the patterns that start
// with its first two bytes (or a one-byte pattern equal to its first) are compared. The
// patterns must outlive the set.
class PatternSet {
public:
    template <int Count>
    explicit PatternSet(const char* const (&patterns)[Count]) : PatternSet(patterns, Count)
    {
        static_assert(Count <= 64, "a pattern set holds at most 64 patterns");
    }
    PatternSet(const char* const* patterns, int count);

    // Bit i set when pattern i occurs in text.
    unsigned long long FoundIn(const char* text) const;

private:
    static constexpr int PairBuckets = 1024;
    static int PairBucket(unsigned char first, unsigned char second)
    {
        return (first * 31 + second) & (PairBuckets - 1);
    }

    const char* const* patterns_;
    unsigned long long equalTo_[256];                // bit i: pattern i is that one byte
    unsigned long long startingWith_[PairBuckets];   // bit i: pattern i's first two bytes hash there
};

// The value of a hexadecimal digit in either case, or -1 for any other byte.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Copies source[first..last] into destination (256 bytes), leaving out CR and LF.
// A range of 256 bytes or more is refused: the status line says so and destination is empty.
void CopyRange(int first, int last, const char* source, char* destination);

// Occurrences of pattern in text, overlapping ones included.
int CountOccurrences(const char* pattern, const char* text);

// The part of text after its last "/" (the whole text when it has none).
void LastPathComponent(const char* text, char* destination);

// value in decimal, left-padded with "0" to width; never cut. destination holds 256 bytes.
void PadNumber(int value, char* destination, int width);

// A 256-byte block from malloc holding text cut to 255 characters, or null when none can
// be had. The caller releases it with free.
char* NewTextBlock(const char* text);
