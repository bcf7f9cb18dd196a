#include "crawler/UrlIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>

uint32_t UrlIndex::Hash(const char* text)
{
    uint32_t hash = 2166136261u;
    for (; *text; ++text)
        hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    return hash;
}

void UrlIndex::Insert(const char* block)
{
    const uint32_t hash = Hash(block);
    int bucket = static_cast<int>(hash & (Buckets - 1));
    while (members_[bucket])
        bucket = Next(bucket);
    members_[bucket] = block;
    hashes_[bucket] = hash;
}

void UrlIndex::Remove(const char* block)
{
    int bucket = static_cast<int>(Hash(block) & (Buckets - 1));
    while (members_[bucket] && members_[bucket] != block)
        bucket = Next(bucket);
    if (!members_[bucket])
        return;
    // Close the gap: move back each later member of the run whose home bucket does not
    // lie cyclically in (gap, member], so that every member stays reachable from its home.
    int gap = bucket;
    for (int next = Next(gap); members_[next]; next = Next(next)) {
        const int home = static_cast<int>(hashes_[next] & (Buckets - 1));
        const bool reachableWithoutGap =
            gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (reachableWithoutGap)
            continue;
        members_[gap] = members_[next];
        hashes_[gap] = hashes_[next];
        gap = next;
    }
    members_[gap] = nullptr;
}

bool UrlIndex::Contains(const char* text) const
{
    const uint32_t hash = Hash(text);
    for (int bucket = static_cast<int>(hash & (Buckets - 1)); members_[bucket];
         bucket = Next(bucket))
        if (hashes_[bucket] == hash && std::strcmp(members_[bucket], text) == 0)
            return true;
    return false;
}

void UrlIndex::Clear()
{
    std::fill(std::begin(members_), std::end(members_), nullptr);
}
