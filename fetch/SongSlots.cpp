// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/SongSlots.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex slotsLock;
std::vector<bool> slotsInUse;

int TakeLowestFree()
{
    std::lock_guard<std::mutex> guard(slotsLock);
    const auto free = std::find(slotsInUse.begin(), slotsInUse.end(), false);
    if (free != slotsInUse.end()) {
        *free = true;
        return static_cast<int>(free - slotsInUse.begin());
    }
    slotsInUse.push_back(true);
    return static_cast<int>(slotsInUse.size()) - 1;
}

}  // namespace

SongSlot::SongSlot() : number_(TakeLowestFree()) {}

SongSlot::~SongSlot()
{
    std::lock_guard<std::mutex> guard(slotsLock);
    slotsInUse[static_cast<std::size_t>(number_)] = false;
}
