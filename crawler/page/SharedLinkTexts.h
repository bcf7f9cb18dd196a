// SPDX-License-Identifier: GPL-3.0-or-later
// The link texts of a page that two or more of its URLs carry: "ダウンロード" beside every
// song of a library says nothing of any of them, so none is titled by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An open-addressed table kept from page to page, emptied at once by a new generation, so
// that a page of thousands of links costs no allocation.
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
    struct Slot {
        std::uint64_t textDigest;
        std::uint64_t firstKey;   // a hash of the first key met with the text
        unsigned generation;      // the slot is in use when it is the table's
        bool shared;
    };

    Slot* Find(std::uint64_t textDigest);
    void Grow();

    std::vector<Slot> slots_;   // a power of two of them, at most half in use
    std::size_t used_ = 0;
    unsigned generation_ = 1;
    bool anyShared_ = false;
};
