// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/RoomFillers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/HttpClient.h"

namespace {

std::mutex fillersLock;
std::vector<RoomFiller*> fillers;   // the latest added last

// Asked on the thread running the GETs; a copy, so that a filler may end GETs freely.
void FillRoomAfterEnds()
{
    std::vector<RoomFiller*> asked;
    {
        std::lock_guard<std::mutex> guard(fillersLock);
        asked = fillers;
    }
    for (auto filler = asked.rbegin(); filler != asked.rend(); ++filler)
        (*filler)->FillRoom();
}

}  // namespace

void AddRoomFiller(RoomFiller& filler)
{
    std::lock_guard<std::mutex> guard(fillersLock);
    if (fillers.empty())
        OnGetsEnded(FillRoomAfterEnds);
    fillers.push_back(&filler);
}

void RemoveRoomFiller(RoomFiller& filler)
{
    std::lock_guard<std::mutex> guard(fillersLock);
    fillers.erase(std::remove(fillers.begin(), fillers.end(), &filler), fillers.end());
    if (fillers.empty())
        OnGetsEnded(nullptr);
}
