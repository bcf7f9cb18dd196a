// SPDX-License-Identifier: GPL-3.0-or-later
// The link texts of a page that two or more of its URLs carry: "ダウンロード" beside every
// song of a library says nothing of any of them, so none is titled by it.
#pragma once

#include <cstdint>
#include <unordered_map>

class SharedLinkTexts {
public:
    // Made for each page.
    void Clear();
    // A link to key (a URL's key) with the text of textDigest (TitleText::Digest).
    void Note(std::uint64_t textDigest, const char* key);
    // Whether links to two different keys carry that text.
    bool IsShared(std::uint64_t textDigest) const;
    bool AnyShared() const { return anyShared_; }

private:
    struct Carriers {
        std::uint64_t firstKey;   // a hash of the first key met with the text
        bool shared;
    };
    std::unordered_map<std::uint64_t, Carriers> texts_;
    bool anyShared_ = false;
};
