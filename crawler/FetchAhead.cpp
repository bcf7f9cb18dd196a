// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/FetchAhead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "collect/MidiDownload.h"
#include "collect/SongDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/HeldPage.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/page/ResolvedLinks.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/robots/RobotsTxt.h"
#include "crawler/Searching.h"
#include "fetch/HeldFetches.h"
#include "fetch/RoomFillers.h"
#include "textutil/AsciiCase.h"
#include "textutil/PageCharset.h"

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

// Whether the bytes name a MIDI file anywhere (".mid", ".kar", ".rmi" in any letter case):
// most pages do not, and are not read twice.
bool MayLinkSongs(const std::vector<unsigned char>& body)
{
    const unsigned char* end = body.data() + body.size();
    for (const unsigned char* dot = body.data(); end - dot > 3; ++dot) {
        dot = static_cast<const unsigned char*>(std::memchr(dot, '.', static_cast<std::size_t>(end - dot - 3)));
        if (!dot)
            return false;
        const char type[] = {LowerCaseAscii(static_cast<char>(dot[1])), LowerCaseAscii(static_cast<char>(dot[2])),
                             LowerCaseAscii(static_cast<char>(dot[3])), '\0'};
        if (std::strcmp(type, "mid") == 0 || std::strcmp(type, "kar") == 0 || std::strcmp(type, "rmi") == 0)
            return true;
    }
    return false;
}

// The MIDI links of a page fetched ahead whose response is there are downloaded ahead too,
// as the room allows, so that its songs are in hand at its turn: the links its turn will
// download (wanted, not met yet, allowed by a robots.txt already read), read as the turn
// will read them, until each has been started. They are judged, numbered and catalogued
// at their turn.
void FetchSongsAhead(HeldPage& page)
{
    const HeldResponse& response = page.Page();
    page.songsFetchedAhead = true;
    if (page.answer.song || response.FinalUrl().size() >= TextBufferSize || !MayLinkSongs(response.Body()))
        return;
    const char* bytes = reinterpret_cast<const char*>(response.Body().data());
    const int length = static_cast<int>(response.Body().size());
    const PageCharset charset = CharsetOfPage(response.ContentType().c_str(), bytes, length);
    ResolvedLinkReader reader(response.FinalUrl().c_str(), bytes, length, charset, response.Refresh().c_str());
    ResolvedLink link;
    char key[TextBufferSize];
    std::string robotsUrl;
    while (reader.Next(&link)) {
        if (link.kind == LinkKind::Base)
            continue;
        UrlKey(link.url, key);
        if (!IsWantedSong(key) || IsMidiLinkMet(key) || IsHeld(link.url, HeldFetch::Song) ||
            !RobotsKnown(link.url, &robotsUrl) || !RobotsPermit(link.url))
            continue;
        if (HeldCount() >= static_cast<std::size_t>(MostHeldFetches) || !RoomForGet(link.url)) {
            page.songsFetchedAhead = false;   // the rest at a later GET's end
            return;
        }
        HoldSong(link.url);
    }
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
        if (head == CurrentRequest)
            continue;
        if (HeldFetch* held = FindHeldFetch(head, HeldFetch::Page)) {
            HeldPage& page = HeldPageOf(*held);
            if (!page.songsFetchedAhead && held->get.Answered())
                FetchSongsAhead(page);
            continue;
        }
        if (!RobotsAnswered(head.c_str(), &robotsUrl)) {
            if (!IsHeld(robotsUrl, HeldFetch::RobotsTxt) && RoomForGet(robotsUrl.c_str()) && RoomToHold(heads))
                Hold(HeldFetch::RobotsTxt, robotsUrl, std::make_unique<HeldResponse>(RobotsTxtParseLimit));
        } else if (RobotsPermit(head.c_str()) && RoomForGet(head.c_str()) && RoomToHold(heads)) {
            HoldPage(head);
        }
    }
}
