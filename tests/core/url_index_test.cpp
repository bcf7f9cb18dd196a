// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crawler/urls/UrlIndex.h"

namespace {

// Far more members than a list ever holds, so that probe runs grow long and wrap round
// the end of the table; removals in random order must keep every other member reachable.
TEST(UrlIndex, StaysExactThroughRemovalsFromCrowdedRuns)
{
    auto index = std::make_unique<UrlIndex>();
    std::mt19937 random(99);
    std::vector<std::unique_ptr<std::string>> blocks;
    for (int i = 0; i < 28000; ++i)   // a few texts many times over, the rest once
        blocks.push_back(std::make_unique<std::string>(
            "http://h/" + std::to_string(i % 7 == 0 ? i % 5 : i)));
    std::map<std::string, int> members;
    for (const auto& block : blocks) {
        index->Insert(block->c_str());
        ++members[*block];
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t removed = 0; removed < blocks.size(); ++removed) {
        index->Remove(blocks[removed]->c_str());
        --members[*blocks[removed]];
        if (removed % 499 == 0)
            for (int probe = 0; probe < 28000; ++probe) {
                const std::string text = "http://h/" + std::to_string(probe);
                const auto found = members.find(text);
                ASSERT_EQ(index->Contains(text.c_str()), found != members.end() && found->second > 0)
                    << text << " after " << removed;
            }
    }
    EXPECT_FALSE(index->Contains("http://h/1"));
    EXPECT_FALSE(index->Contains("http://h/0"));
}

TEST(UrlIndex, RemovesTheGivenBlockNotAnEqualText)
{
    auto index = std::make_unique<UrlIndex>();
    const std::string listed = "http://a/";
    const std::string equalText = "http://a/";
    index->Insert(listed.c_str());
    index->Remove(equalText.c_str());
    EXPECT_TRUE(index->Contains("http://a/"));
    index->Remove(listed.c_str());
    EXPECT_FALSE(index->Contains("http://a/"));
    index->Insert(listed.c_str());
    index->Clear();
    EXPECT_FALSE(index->Contains("http://a/"));
}

}  // namespace
