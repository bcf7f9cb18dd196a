// SPDX-License-Identifier: GPL-3.0-or-later
// The found list: no cap, entries that never move, and each entry's own number.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "collect/FoundList.h"

namespace {

std::string Title(int number)
{
    return "title " + std::to_string(number);
}

TEST(FoundListTest, GrowsPastTheOldCapWithoutMovingAnEntry)
{
    constexpr int Entries = 25000;
    std::vector<const FoundEntry*> addresses;
    for (int i = 0; i < Entries; ++i) {
        ASSERT_EQ(AddFound(3 * i + 7, ("http://h/" + std::to_string(i) + ".mid").c_str(), Title(i).c_str()), 1);
        addresses.push_back(&FoundAt(i));
    }
    ASSERT_EQ(FoundCount.load(), Entries);
    for (int i = 0; i < Entries; ++i) {
        ASSERT_EQ(&FoundAt(i), addresses[i]) << i;
        ASSERT_EQ(FoundAt(i).number, 3 * i + 7);
        ASSERT_STREQ(FoundAt(i).title, Title(i).c_str());
    }
    ResetFoundList();
    EXPECT_EQ(FoundCount.load(), 0);
}

// The URL names the saved file, so it stays whole; the title is cut.
TEST(FoundListTest, TheUrlIsKeptWholeAndTheTitleCutTo255Bytes)
{
    const std::string longText(4096, 'x');
    AddFound(1, longText.c_str(), longText.c_str());
    EXPECT_EQ(std::string(FoundAt(0).url), longText);
    EXPECT_EQ(std::string(FoundAt(0).title), std::string(255, 'x'));
}

// The play thread reads while the search thread appends: every entry below a count it
// loaded is complete.
TEST(FoundListTest, AReaderFindsCompleteEntriesBelowTheCount)
{
    constexpr int Entries = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> incomplete{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int count = FoundCount.load(std::memory_order_acquire);
            if (count > 0 && FoundAt(count - 1).title != Title(FoundAt(count - 1).number))
                incomplete.fetch_add(1);
        }
    });
    for (int i = 0; i < Entries; ++i)
        AddFound(i, "http://h/a.mid", Title(i).c_str());
    done.store(true);
    reader.join();
    EXPECT_EQ(incomplete.load(), 0);
}

}  // namespace
