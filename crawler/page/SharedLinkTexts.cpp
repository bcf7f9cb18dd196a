// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/SharedLinkTexts.h"

#include <functional>
#include <string_view>

void SharedLinkTexts::Clear()
{
    texts_.clear();
    anyShared_ = false;
}

void SharedLinkTexts::Note(std::uint64_t textDigest, const char* key)
{
    const std::uint64_t keyHash = std::hash<std::string_view>()(key);
    const auto [found, added] = texts_.try_emplace(textDigest, Carriers{keyHash, false});
    if (!added && found->second.firstKey != keyHash) {
        found->second.shared = true;
        anyShared_ = true;
    }
}

bool SharedLinkTexts::IsShared(std::uint64_t textDigest) const
{
    const auto found = texts_.find(textDigest);
    return found != texts_.end() && found->second.shared;
}
