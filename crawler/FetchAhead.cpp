// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/FetchAhead.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/robots/RobotsTxt.h"
#include "crawler/Searching.h"
#include "fetch/HeldFetches.h"
#include "fetch/HttpGet.h"

namespace {

std::atomic<int> chosenConnections{DefaultConnections};
std::atomic<int> searchConnections{DefaultConnections};

bool MayStartTo(const char* url)
{
    const int connections = searchConnections.load();
    return GetsInFlight() < connections && GetsInFlightTo(url) < std::min(2, connections);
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
