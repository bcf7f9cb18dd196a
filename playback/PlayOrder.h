// SPDX-License-Identifier: GPL-3.0-or-later
// The order a play loop goes through the found list in: its entries that are shown,
// wrapping round.
#pragma once

#include <vector>

// Among entries 0 to count - 1, those not in hidden (indexes in increasing order): the one
// step entries after index (before it for a negative step), wrapping round; for step 0,
// index itself when it is shown, else the next shown after it. -1 when none is shown.
int StepAmongShown(int index, int step, int count, const std::vector<int>& hidden);

// How many of entries 0 to count - 1 are shown.
int ShownCount(int count, const std::vector<int>& hidden);
