// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/SharedLinkTexts.h"

#include <functional>
#include <string_view>

namespace {

constexpr std::size_t FirstSlots = 1024;

}  // namespace

void SharedLinkTexts::Clear()
{
    used_ = 0;
    anyShared_ = false;
    if (++generation_ != 0)
        return;
    for (Slot& slot : slots_)   // the generations have come round: none may seem in use
        slot.generation = 0;
    generation_ = 1;
}

// The digest is a hash already: its low bits pick the slot.
SharedLinkTexts::Slot* SharedLinkTexts::Find(std::uint64_t textDigest)
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = textDigest & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.generation != generation_ || slot.textDigest == textDigest)
            return &slot;
    }
}

void SharedLinkTexts::Grow()
{
    std::vector<Slot> old(slots_.empty() ? FirstSlots : 2 * slots_.size(), Slot{0, 0, 0, false});
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.generation == generation_)
            *Find(slot.textDigest) = slot;
}

void SharedLinkTexts::Note(std::uint64_t textDigest, const char* key)
{
    if (2 * (used_ + 1) > slots_.size())
        Grow();
    const std::uint64_t keyHash = std::hash<std::string_view>()(key);
    Slot* slot = Find(textDigest);
    if (slot->generation != generation_) {
        *slot = {textDigest, keyHash, generation_, false};
        ++used_;
    } else if (slot->firstKey != keyHash) {
        slot->shared = true;
        anyShared_ = true;
    }
}

bool SharedLinkTexts::IsShared(std::uint64_t textDigest) const
{
    if (slots_.empty())
        return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = textDigest & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.generation != generation_)
            return false;
        if (slot.textDigest == textDigest)
            return slot.shared;
    }
}
