// SPDX-License-Identifier: GPL-3.0-or-later
// Link extraction over the fetched page: every link a browser follows, in page order.
// MIDI links are downloaded, once a run, and catalogued; links to pages are offered to the
// stock list. The page ends with the stock list's sort and the heap check.
#include "crawler/LinkExtract.h"

#include <mcheck.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collect/ArchiveDownload.h"
#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "collect/PageSongs.h"
#include "crawler/CrawlLists.h"
#include "crawler/FetchAhead.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/PageFetch.h"
#include "crawler/page/ResolvedLinks.h"
#include "crawler/RedirectHops.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/Searching.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/UrlPolicy.h"
#include "crawler/urls/UrlResolve.h"
#include "platform/Window.h"

namespace {

// Links, frames and refreshes lead to pages; a page's sounds (bgsound, embed, audio,
// source) do not.
bool LeadsToAPage(LinkKind kind)
{
    return kind == LinkKind::Anchor || kind == LinkKind::Area || kind == LinkKind::Frame ||
           kind == LinkKind::Iframe || kind == LinkKind::Refresh;
}

// A frame's page, and a refresh's, has no link title.
bool IsFrame(LinkKind kind)
{
    return kind == LinkKind::Frame || kind == LinkKind::Iframe || kind == LinkKind::Refresh;
}

// A link of the page in page order, as its turn takes it once the page's songs are
// downloading: a base href, a page offered to the stock list, a song, or an archive of songs.
struct PageItem {
    enum Kind { Base, Page, Song, Archive };
    Kind kind;
    std::string url;
    std::string key;
    std::string title;
    bool excluded = false;   // a song robots.txt excludes, shown at its turn
    bool queued = false;     // a song downloading
};

// The items of the page being taken, the first pageItemCount of pageItems. The items are
// kept from page to page, up to KeptPageItems of them, so that their texts' storage is
// reused rather than allocated again for every link.
constexpr std::size_t KeptPageItems = 8192;
std::vector<PageItem> pageItems;
std::size_t pageItemCount = 0;

// Makes the next item of the page: kind with url, and key and title for a song or archive.
void AddPageItem(PageItem::Kind kind, const char* url, const char* key = "", const char* title = "")
{
    if (pageItemCount == pageItems.size())
        pageItems.emplace_back();
    PageItem& item = pageItems[pageItemCount++];
    item.kind = kind;
    item.url.assign(url);
    item.key.assign(key);
    item.title.assign(title);
    item.excluded = false;
    item.queued = false;
}

bool SearchStopped()
{
    return g_searching.load() != 1;
}

// An archive at its turn, read while the page's songs download, its members coming into the
// song slot after theirs. One not read whole is no longer met.
SongsRead TakeArchive(const PageItem& item, PageCharset charset, int slot)
{
    if (!RobotsAllow(item.url.c_str())) {
        ForgetMidiLink(item.key.c_str());
        return {};
    }
    const SongsRead read = DownloadArchive(item.url.c_str(), item.key.c_str(), item.title.c_str(), charset,
                                           CheckSearchHop, slot, SearchStopped);
    if (!read.Whole())
        ForgetMidiLink(item.key.c_str());
    return read;
}

// The song awaited at its turn, judged unless a stop came first; one not judged, or that
// the directory could not take, is no longer met.
SongsRead TakeSong(const PageItem& item, PageSongs& songs, PageCharset charset)
{
    const HttpOutcome outcome = songs.AwaitNext(CheckSearchHop);
    if (SearchStopped()) {
        ForgetMidiLink(item.key.c_str());
        return {0, true};
    }
    int number = 0;
    const SongSave kept = songs.JudgeAwaited(outcome, &number);
    if (kept.result == SongSave::Saved)
        ShowNewSong(item.title.c_str(), charset);
    if (kept.result != SongSave::StorageFailed)
        return {};
    ForgetMidiLink(item.key.c_str());
    return {kept.error, false};
}

// The page's items, each at its turn, its songs downloaded side by side once robots.txt
// has answered for each and judged in page order. A MIDI link is never queued as a page.
// After a stop no song or archive is judged and those left are no longer met, so that a
// later search fetches them; the links to pages are still offered. A song the directory
// could not take ends the page there.
SongsRead TakeTurns(PageItem* items, std::size_t count, PageCharset charset)
{
    PageSongs songs(SearchConnections());
    for (std::size_t i = 0; i < count; ++i) {
        PageItem& item = items[i];
        if (item.kind != PageItem::Song)
            continue;
        item.excluded = !RobotsPermit(item.url.c_str());
        item.queued = !item.excluded && songs.Add({item.url.c_str(), item.key.c_str(), item.title.c_str()});
    }
    SongsRead read;
    std::size_t turn = 0;
    for (; turn < count && read.storageError == 0; ++turn) {
        const PageItem& item = items[turn];
        SongsRead itemRead;
        if (item.kind == PageItem::Base) {
            ComputeBaseDirectory(item.url.c_str());
        } else if (item.kind == PageItem::Page) {
            AddStockByKey(item.url.c_str(), item.key.c_str(), item.title.c_str(), charset);
        } else if (SearchStopped()) {
            ForgetMidiLink(item.key.c_str());
            itemRead.stopped = true;
        } else if (item.kind == PageItem::Archive) {
            itemRead = TakeArchive(item, charset, songs.Slots());
        } else if (item.excluded) {
            ShowRobotsExclusion(item.url.c_str());
        } else if (item.queued) {
            itemRead = TakeSong(item, songs, charset);
        }
        read.storageError = itemRead.storageError;
        read.stopped = read.stopped || itemRead.stopped;
    }
    for (; turn < count; ++turn)
        if (items[turn].kind == PageItem::Song || items[turn].kind == PageItem::Archive)
            ForgetMidiLink(items[turn].key.c_str());
    return read;
}

}  // namespace

SongsRead ProcessPage()
{
    const int length = static_cast<int>(PageLength);
    const PageCharset charset = CharsetOfPage(PageContentType, PageBuffer, length);
    const char* pageUrl = PageUrl[0] ? PageUrl : CurrentRequest;
    ResolvedLinkReader reader(pageUrl, PageBuffer, length, charset, PageRefresh);
    ResolvedLink link;
    char key[TextBufferSize];
    char pageKey[TextBufferSize];
    UrlKey(pageUrl, pageKey);
    pageItemCount = 0;
    // A song or archive met after a stop is left to the search that reads the page again.
    bool songsLeft = false;
    while (reader.Next(&link)) {
        if (link.kind == LinkKind::Base) {
            AddPageItem(PageItem::Base, link.url);
            continue;
        }
        UrlKey(link.url, key);
        if (link.kind == LinkKind::Refresh && std::strcmp(key, pageKey) == 0)
            continue;   // a page that reloads itself
        const bool archive = IsArchiveLink(key) && !IsMidiLink(key);
        if (!archive && !IsMidiLink(key)) {
            if (LeadsToAPage(link.kind))
                AddPageItem(PageItem::Page, link.url, key, IsFrame(link.kind) ? "" : link.title);
        } else if (SearchStopped()) {
            songsLeft = true;
        } else if (MeetMidiLink(key)) {
            AddPageItem(archive ? PageItem::Archive : PageItem::Song, link.url, key, link.title);
        }
    }
    SongsRead read = TakeTurns(pageItems.data(), pageItemCount, charset);
    read.stopped = read.stopped || songsLeft;
    if (pageItems.size() > KeptPageItems)
        pageItems.resize(KeptPageItems);
    SortStock();
    CheckHeap();
    return read;
}

// glibc checks its heap only when malloc checking is active (mcheck, or the debug malloc
// library preloaded); a damaged heap is then reported by glibc itself, which ends the
// process. A consistent heap, or no active checking, shows nothing.
void CheckHeap()
{
    void* probe = std::malloc(100);
    std::free(probe);
    mcheck_check_all();
}
