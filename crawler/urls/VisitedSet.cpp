// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/VisitedSet.h"

#include <algorithm>
#include <iterator>

#include "crawler/urls/UrlIndex.h"

uint64_t VisitedSet::Hash(const char* text)
{
    return UrlIndex::Hash64(text);
}

bool VisitedSet::Insert(uint64_t hash)
{
    if (hash == 0) {
        const bool added = !holdsZero_;
        holdsZero_ = true;
        return added;
    }
    std::size_t slot = Home(hash);
    for (; slots_[slot] != 0; slot = Next(slot))
        if (slots_[slot] == hash)
            return false;
    slots_[slot] = hash;
    if (++size_ * 2 > slots_.size())
        Grow();
    return true;
}

bool VisitedSet::Contains(uint64_t hash) const
{
    if (hash == 0)
        return holdsZero_;
    for (std::size_t slot = Home(hash); slots_[slot] != 0; slot = Next(slot))
        if (slots_[slot] == hash)
            return true;
    return false;
}

// Closes the gap as UrlIndex::Remove does: each later member of the run whose home does not
// lie cyclically in (gap, member] moves back into it.
void VisitedSet::Remove(uint64_t hash)
{
    if (hash == 0) {
        holdsZero_ = false;
        return;
    }
    std::size_t slot = Home(hash);
    while (slots_[slot] != 0 && slots_[slot] != hash)
        slot = Next(slot);
    if (slots_[slot] == 0)
        return;
    std::size_t gap = slot;
    for (std::size_t next = Next(gap); slots_[next] != 0; next = Next(next)) {
        const std::size_t home = Home(slots_[next]);
        const bool reachableWithoutGap =
            gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (reachableWithoutGap)
            continue;
        slots_[gap] = slots_[next];
        gap = next;
    }
    slots_[gap] = 0;
    --size_;
}

void VisitedSet::Clear()
{
    slots_.assign(FirstSlots, 0);
    size_ = 0;
    holdsZero_ = false;
}

std::vector<uint64_t> VisitedSet::Hashes() const
{
    std::vector<uint64_t> hashes;
    hashes.reserve(Size());
    if (holdsZero_)
        hashes.push_back(0);
    std::copy_if(slots_.begin(), slots_.end(), std::back_inserter(hashes),
                 [](uint64_t hash) { return hash != 0; });
    return hashes;
}

void VisitedSet::Grow()
{
    std::vector<uint64_t> held(slots_.size() * 2);
    held.swap(slots_);
    for (const uint64_t hash : held) {
        if (hash == 0)
            continue;
        std::size_t slot = Home(hash);
        while (slots_[slot] != 0)
            slot = Next(slot);
        slots_[slot] = hash;
    }
}
