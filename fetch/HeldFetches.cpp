// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/HeldFetches.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

// Oldest first. The search thread fills and takes; emptying the lists drops.
std::mutex heldLock;
std::deque<std::unique_ptr<HeldFetch>> heldFetches;

}  // namespace

HttpOutcome HeldFetch::HandOn(HttpReceiver& receiver, HopCheck mayFollow)
{
    receiver.Opening();
    return body.HandOn(receiver, get.Finish(mayFollow, nullptr));
}

void Hold(HeldFetch::Kind kind, const std::string& key, std::size_t capacity)
{
    auto held = std::make_unique<HeldFetch>(kind, key, capacity);
    std::lock_guard<std::mutex> guard(heldLock);
    heldFetches.push_back(std::move(held));
    while (heldFetches.size() > static_cast<std::size_t>(MostHeldFetches))
        heldFetches.pop_front();
}

bool IsHeld(const std::string& key, HeldFetch::Kind kind)
{
    std::lock_guard<std::mutex> guard(heldLock);
    return std::any_of(heldFetches.begin(), heldFetches.end(), [&](const std::unique_ptr<HeldFetch>& held) {
        return held->kind == kind && held->key == key;
    });
}

std::size_t HeldCount()
{
    std::lock_guard<std::mutex> guard(heldLock);
    return heldFetches.size();
}

std::unique_ptr<HeldFetch> TakeHeldFetch(const char* key, HeldFetch::Kind kind)
{
    std::lock_guard<std::mutex> guard(heldLock);
    for (auto held = heldFetches.begin(); held != heldFetches.end(); ++held) {
        if ((*held)->kind == kind && (*held)->key == key) {
            std::unique_ptr<HeldFetch> taken = std::move(*held);
            heldFetches.erase(held);
            return taken;
        }
    }
    return nullptr;
}

void DropHeldFetches()
{
    std::deque<std::unique_ptr<HeldFetch>> dropped;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        dropped.swap(heldFetches);
    }
}
