// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/SharedLinkTexts.h"

#include <algorithm>
#include <tuple>

#include "crawler/urls/UrlIndex.h"

void SharedLinkTexts::Clear()
{
    for (const Noted& noted : noted_) {
        seen_.reset(SeenBit(noted.textDigest));
        again_.reset(SeenBit(noted.textDigest));
    }
    noted_.clear();
    shared_.clear();
    settled_ = true;
    anyAgain_ = false;
}

// The digest's bits are mixed first, so that digests alike in some bits still spread.
std::size_t SharedLinkTexts::SeenBit(std::uint64_t textDigest)
{
    return static_cast<std::size_t>((textDigest * 0x9E3779B97F4A7C15ull) >> 48);
}

void SharedLinkTexts::Note(std::uint64_t textDigest, const char* key)
{
    noted_.push_back({textDigest, UrlIndex::Hash64(key)});
    const std::size_t bit = SeenBit(textDigest);
    if (seen_.test(bit)) {
        again_.set(bit);
        anyAgain_ = true;
    }
    seen_.set(bit);
    settled_ = false;
}

// The notes on bits noted twice or more, in order of digest and key: a digest with two
// different keys is shared.
void SharedLinkTexts::Settle()
{
    if (settled_)
        return;
    settled_ = true;
    shared_.clear();
    if (!anyAgain_)
        return;
    repeated_.clear();
    for (const Noted& noted : noted_)
        if (again_.test(SeenBit(noted.textDigest)))
            repeated_.push_back(noted);
    std::sort(repeated_.begin(), repeated_.end(), [](const Noted& a, const Noted& b) {
        return std::tie(a.textDigest, a.keyHash) < std::tie(b.textDigest, b.keyHash);
    });
    for (std::size_t i = 1; i < repeated_.size(); ++i) {
        const Noted& before = repeated_[i - 1];
        const Noted& noted = repeated_[i];
        if (noted.textDigest == before.textDigest && noted.keyHash != before.keyHash &&
            (shared_.empty() || shared_.back() != noted.textDigest))
            shared_.push_back(noted.textDigest);
    }
}

bool SharedLinkTexts::IsShared(std::uint64_t textDigest)
{
    Settle();
    return std::binary_search(shared_.begin(), shared_.end(), textDigest);
}

bool SharedLinkTexts::AnyShared()
{
    Settle();
    return !shared_.empty();
}
