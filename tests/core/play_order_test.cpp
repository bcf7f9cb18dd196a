// SPDX-License-Identifier: GPL-3.0-or-later
// The order a play loop takes through the found list: the shown entries, wrapping round
// both ways.
#include <gtest/gtest.h>

#include <vector>

#include "playback/PlayOrder.h"

TEST(PlayOrder, StepsGoThroughTheShownEntriesWrappingRound)
{
    struct Case {
        int index, step, count;
        std::vector<int> hidden;
        int expected;
    };
    const Case cases[] = {
        {3, 1, 5, {}, 4},             // the next
        {4, 1, 5, {}, 0},             // from the last to the first
        {0, -1, 5, {}, 4},            // from the first back to the last
        {2, 0, 5, {}, 2},             // the entry itself
        {0, 1, 5, {1, 2}, 3},         // hidden ones passed over
        {4, 1, 5, {0}, 1},            // ... also when wrapping
        {3, -1, 5, {1, 2}, 0},
        {1, 0, 5, {1, 2}, 3},         // a hidden entry itself: the next shown
        {1, 1, 5, {1, 2}, 3},         // from a hidden entry: the next shown
        {1, -1, 5, {1, 2}, 0},        // ... and back
        {0, 3, 5, {}, 3},             // steps add up
        {0, 7, 5, {}, 2},             // ... round and on
        {0, -7, 5, {1}, 2},           // ... back round the 4 shown
        {2, 1, 5, {0, 1, 3, 4}, 2},   // the only one shown, round to itself
        {2, 1, 5, {0, 1, 2, 3, 4}, -1},   // none shown
        {0, 1, 0, {}, -1},            // no entry at all
        {0, 1, 3, {5, 6}, 1},         // hidden lines past the list count for nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.index << " by " << c.step << " of " << c.count);
        EXPECT_EQ(StepAmongShown(c.index, c.step, c.count, c.hidden), c.expected);
    }
    EXPECT_EQ(ShownCount(3, {5, 6}), 3);
    EXPECT_EQ(ShownCount(5, {1, 2}), 3);
}
