// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayOrder.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsHidden(const std::vector<int>& hidden, int index)
{
    return std::binary_search(hidden.begin(), hidden.end(), index);
}

}  // namespace

int ShownCount(int count, const std::vector<int>& hidden)
{
    const auto hiddenBelow = std::lower_bound(hidden.begin(), hidden.end(), count) - hidden.begin();
    return std::max(0, count - static_cast<int>(hiddenBelow));
}

// A step longer than the round comes round to where a shorter one would.
int StepAmongShown(int index, int step, int count, const std::vector<int>& hidden)
{
    const int shown = ShownCount(count, hidden);
    if (shown == 0)
        return -1;
    int at = std::clamp(index, 0, count - 1);
    if (step == 0) {
        if (!IsHidden(hidden, at))
            return at;
        step = 1;
    }
    const int direction = step > 0 ? 1 : -1;
    const int moves = (std::abs(step) - 1) % shown + 1;
    for (int move = 0; move < moves; ++move)
        do
            at = (at + direction + count) % count;
        while (IsHidden(hidden, at));
    return at;
}
