// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/UrlIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Eight bytes a step, each step mixed by a multiply and a shift, so that a URL of 60 bytes
// takes 8 steps rather than 60.
uint64_t UrlIndex::Hash64(const char* text)
{
    const std::size_t length = std::strlen(text);
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text + at, length - at);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 29;
    return hash;
}

void UrlIndex::Insert(const char* block)
{
    const uint32_t hash = Hash(block);
    int bucket = static_cast<int>(hash & (Buckets - 1));
    while (members_[bucket].block)
        bucket = Next(bucket);
    members_[bucket] = {block, hash};
}

void UrlIndex::Remove(const char* block)
{
    int bucket = static_cast<int>(Hash(block) & (Buckets - 1));
    while (members_[bucket].block && members_[bucket].block != block)
        bucket = Next(bucket);
    if (!members_[bucket].block)
        return;
    // Close the gap: move back each later member of the run whose home bucket does not
    // lie cyclically in (gap, member], so that every member stays reachable from its home.
    int gap = bucket;
    for (int next = Next(gap); members_[next].block; next = Next(next)) {
        const int home = static_cast<int>(members_[next].hash & (Buckets - 1));
        const bool reachableWithoutGap =
            gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (reachableWithoutGap)
            continue;
        members_[gap] = members_[next];
        gap = next;
    }
    members_[gap].block = nullptr;
}

bool UrlIndex::Contains(const char* text, uint32_t hash) const
{
    for (int bucket = static_cast<int>(hash & (Buckets - 1)); members_[bucket].block;
         bucket = Next(bucket))
        if (members_[bucket].hash == hash && std::strcmp(members_[bucket].block, text) == 0)
            return true;
    return false;
}

void UrlIndex::Clear()
{
    std::fill(std::begin(members_), std::end(members_), Member{nullptr, 0});
}
