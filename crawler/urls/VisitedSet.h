// SPDX-License-Identifier: GPL-3.0-or-later
// Every URL visited since the lists were last emptied, as 64-bit hashes of the URLs' texts:
// it grows as it must and forgets nothing, so that no page is fetched twice however long a
// search runs. Two texts sharing a hash (about one pair in 10^7 among a million URLs) count
// as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VisitedSet {
public:
    // The hash a text is kept under (UrlIndex::Hash64).
    static uint64_t Hash(const char* text);

    // true when hash was not held before.
    bool Insert(uint64_t hash);
    bool Contains(uint64_t hash) const;
    void Remove(uint64_t hash);
    void Clear();

    std::size_t Size() const { return size_ + (holdsZero_ ? 1 : 0); }
    // Every hash held, in no particular order.
    std::vector<uint64_t> Hashes() const;

private:
    static constexpr std::size_t FirstSlots = 1u << 15;   // a power of two

    std::size_t Home(uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots_.size() - 1); }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    void Grow();

    // Linear probing, at most half full; 0 marks a free slot, and is held apart.
    std::vector<uint64_t> slots_ = std::vector<uint64_t>(FirstSlots);
    std::size_t size_ = 0;   // in slots_
    bool holdsZero_ = false;
};
