// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/FetchAhead.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/HeldPage.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/robots/RobotsTxt.h"
#include "crawler/Searching.h"
#include "fetch/HeldFetches.h"
#include "fetch/RoomFillers.h"

namespace {

std::atomic<int> chosenConnections{DefaultConnections};
std::atomic<int> searchConnections{DefaultConnections};

// Whether another fetch may be held, dropping the oldest one no head needs when the
// cache is full.
bool RoomToHold(const std::vector<std::string>& heads)
{
    if (HeldCount() < static_cast<std::size_t>(MostHeldFetches))
        return true;
    std::vector<std::string> kept = heads;
    std::string robotsUrl;
    for (const std::string& head : heads)
        if (!RobotsKnown(head.c_str(), &robotsUrl))
            kept.push_back(robotsUrl);
    return DropOldestHeldExcept(kept);
}

class PagesAhead final : public RoomFiller {
public:
    void FillRoom() override { FetchAhead(); }
};

PagesAhead pagesAhead;

// Whether robots.txt has answered for url's origin: an answer fetched ahead is read as soon
// as it is there, so that the origin's pages can be fetched ahead before the search takes
// the first of them.
bool RobotsAnswered(const char* url, std::string* robotsUrl)
{
    if (RobotsKnown(url, robotsUrl))
        return true;
    if (!IsHeldAndAnswered(*robotsUrl, HeldFetch::RobotsTxt))
        return false;
    RobotsPermit(url);
    return true;
}

// The URLs the heads' GETs ask for, as the search will ask for them when it takes each,
// into heads, whose texts' storage is kept from one GET's end to the next.
void TakeStockHeads(int count, std::vector<std::string>& heads)
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int stock = std::min(count, StockCount.load(std::memory_order_acquire));
    heads.resize(static_cast<std::size_t>(stock));
    for (int i = 0; i < stock; ++i)
        heads[static_cast<std::size_t>(i)].assign(StockList[i].request ? StockList[i].request : StockList[i].url);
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

void StartFetchingAhead()
{
    if (searchConnections.load() > 1)
        AddRoomFiller(pagesAhead);
    FetchAhead();
}

void StopFetchingAhead()
{
    RemoveRoomFiller(pagesAhead);
    DropHeldFetches();
}

// Asked at every GET's end, so each test is cheap: the fetch being taken (CurrentRequest)
// counts as held.
void FetchAhead()
{
    const int connections = searchConnections.load();
    if (connections <= 1 || g_searching.load() != 1 || GetsInFlight() >= connections)
        return;
    static std::vector<std::string> heads;
    TakeStockHeads(MostHeldFetches, heads);
    std::string robotsUrl;
    for (const std::string& head : heads) {
        if (g_searching.load() != 1 || GetsInFlight() >= connections)
            return;
        if (head == CurrentRequest || IsHeld(head, HeldFetch::Page))
            continue;
        if (!RobotsAnswered(head.c_str(), &robotsUrl)) {
            if (!IsHeld(robotsUrl, HeldFetch::RobotsTxt) && RoomForGet(robotsUrl.c_str()) && RoomToHold(heads))
                Hold(HeldFetch::RobotsTxt, robotsUrl, std::make_unique<HeldResponse>(RobotsTxtParseLimit));
        } else if (RobotsPermit(head.c_str()) && RoomForGet(head.c_str()) && RoomToHold(heads)) {
            HoldPage(head);
        }
    }
}
