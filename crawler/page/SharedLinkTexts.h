// SPDX-License-Identifier: GPL-3.0-or-later
// The link texts of a page that two or more of its URLs carry: "ダウンロード" beside every
// song of a library says nothing of any of them, so none is titled by it.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

// Kept from page to page, so that a page of thousands of links costs no allocation. Most
// texts of a page are met once: a bit for each text noted tells them so, in a table small
// enough to stay in the cache, and only the texts whose bit was set already are compared.
class SharedLinkTexts {
public:
    // Made for each page.
    void Clear();
    // A link to key (a URL's key) with the text of textDigest (TitleText::Digest).
    void Note(std::uint64_t textDigest, const char* key);
    // Whether links to two different keys carry that text, of the links noted so far.
    bool IsShared(std::uint64_t textDigest);
    bool AnyShared();

private:
    struct Noted {
        std::uint64_t textDigest;
        std::uint64_t keyHash;
    };
    static constexpr std::size_t SeenBits = 1 << 16;

    static std::size_t SeenBit(std::uint64_t textDigest);
    void Settle();

    std::vector<Noted> noted_;            // in page order
    std::bitset<SeenBits> seen_;          // the bits of the digests noted
    std::bitset<SeenBits> again_;         // those noted twice or more
    std::vector<Noted> repeated_;         // the notes on those bits, while settling
    std::vector<std::uint64_t> shared_;   // in increasing order, once settled
    bool settled_ = true;
    bool anyAgain_ = false;
};
