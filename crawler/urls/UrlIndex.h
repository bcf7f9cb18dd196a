// SPDX-License-Identifier: GPL-3.0-or-later
// A fixed-size hash multiset of list texts beside a crawl list, so that a membership test
// costs a few comparisons instead of one per entry. It borrows the entries' own blocks.
#pragma once

#include <cstdint>

class UrlIndex {
public:
    // Adds one entry's text block; the same text may be added more than once.
    void Insert(const char* block);
    // Removes that very block (not merely an equal text).
    void Remove(const char* block);
    bool Contains(const char* text) const { return Contains(text, Hash(text)); }
    // The same for a text whose Hash is known, so that one hash serves several indexes.
    bool Contains(const char* text, uint32_t hash) const;
    void Clear();

    static uint32_t Hash(const char* text) { return Hash32(Hash64(text)); }
    // The 64 bits Hash is taken from, and how.
    static uint64_t Hash64(const char* text);
    static uint32_t Hash32(uint64_t hash64) { return static_cast<uint32_t>(hash64); }

private:
    static constexpr int Buckets = 32768;   // a power of two, over three times the list's size

    static int Next(int bucket) { return (bucket + 1) & (Buckets - 1); }

    // A member's block and its hash side by side, so that a probe reads one place.
    struct Member {
        const char* block;
        uint32_t hash;
    };
    // Linear probing; a removal shifts later members back, so no tombstones are needed.
    Member members_[Buckets] = {};
};
