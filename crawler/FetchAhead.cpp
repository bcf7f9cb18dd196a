// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/FetchAhead.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/robots/RobotsTxt.h"
#include "crawler/SearchLoop.h"
#include "fetch/HttpGet.h"

namespace {

std::atomic<int> chosenConnections{DefaultConnections};
std::atomic<int> searchConnections{DefaultConnections};

// Oldest first. The search thread fills and takes; emptying the lists drops.
std::mutex heldLock;
std::deque<std::unique_ptr<HeldFetch>> heldFetches;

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

bool MayStartTo(const char* url)
{
    const int connections = searchConnections.load();
    return GetsInFlight() < connections && GetsInFlightTo(url) < std::min(2, connections);
}

void Hold(HeldFetch::Kind kind, const std::string& key, std::size_t capacity)
{
    auto held = std::make_unique<HeldFetch>(kind, key, capacity);
    std::lock_guard<std::mutex> guard(heldLock);
    heldFetches.push_back(std::move(held));
    while (heldFetches.size() > static_cast<std::size_t>(MostHeldFetches))
        heldFetches.pop_front();
}

// The URLs the heads' GETs ask for, as the search will ask for them when it takes each.
std::vector<std::string> StockHeads(int count)
{
    std::vector<std::string> heads;
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int stock = std::min(count, StockCount.load(std::memory_order_acquire));
    for (int i = 0; i < stock; ++i)
        heads.emplace_back(StockList[i].request ? StockList[i].request : StockList[i].url);
    return heads;
}

}  // namespace

void SetSearchConnections(int connections)
{
    chosenConnections.store(std::clamp(connections, FewestConnections, MostConnections));
}

void TakeSearchConnections()
{
    searchConnections.store(chosenConnections.load());
    LimitConnections(searchConnections.load());
}

int SearchConnections()
{
    return searchConnections.load();
}

HttpOutcome HeldFetch::HandOn(HttpReceiver& receiver, HopCheck mayFollow)
{
    receiver.Opening();
    return body.HandOn(receiver, get.Finish(mayFollow, nullptr));
}

void FetchAhead()
{
    const int connections = searchConnections.load();
    if (connections <= 1)
        return;
    for (const std::string& head : StockHeads(MostHeldFetches)) {
        if (g_searching.load() != 1 || GetsInFlight() >= connections || HeldCount() >= static_cast<std::size_t>(MostHeldFetches))
            return;
        if (IsHeld(head, HeldFetch::Page))
            continue;
        std::string robotsUrl;
        if (!RobotsKnown(head.c_str(), &robotsUrl)) {
            if (!IsHeld(robotsUrl, HeldFetch::RobotsTxt) && MayStartTo(robotsUrl.c_str()))
                Hold(HeldFetch::RobotsTxt, robotsUrl, RobotsTxtParseLimit);
        } else if (RobotsPermit(head.c_str()) && MayStartTo(head.c_str())) {
            Hold(HeldFetch::Page, head, PageBufferSize);
        }
    }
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
