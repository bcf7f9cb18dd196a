// SPDX-License-Identifier: GPL-3.0-or-later
// The link texts of a page, thousands of them, and from one page to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "crawler/page/SharedLinkTexts.h"

namespace {

TEST(SharedLinkTexts, TellsSharedTextsOnAPageOfThousandsOfLinksAndForgetsThemAfter)
{
    SharedLinkTexts texts;
    for (int page = 0; page < 2; ++page) {
        texts.Clear();
        EXPECT_FALSE(texts.AnyShared());
        // Thousands of digests alike in their low bits.
        for (std::uint64_t text = 0; text < 3000; ++text)
            texts.Note(text << 20, ("http://h/" + std::to_string(text) + ".mid").c_str());
        texts.Note(7 << 20, "http://h/7.mid");   // the same URL again
        EXPECT_FALSE(texts.AnyShared());
        if (page == 0)
            texts.Note(2999ull << 20, "http://h/other.mid");
        EXPECT_EQ(texts.AnyShared(), page == 0);
        EXPECT_EQ(texts.IsShared(2999ull << 20), page == 0);
        EXPECT_FALSE(texts.IsShared(7 << 20));
        EXPECT_FALSE(texts.IsShared(5000ull << 20));
    }
}

}  // namespace
