// SPDX-License-Identifier: GPL-3.0-or-later
// Link extraction over the fetched page: every link a browser follows, in page order.
// MIDI links are downloaded, once a run, and catalogued; links to pages are offered to the
// stock list. An HTML page a MIDI link answers with is read at once as a page, its links
// taking their turns right after the link's. The page ends with the stock list's sort and
// the heap check.
#include "crawler/LinkExtract.h"

#include <mcheck.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "collect/ArchiveDownload.h"
#include "collect/DisplayTitle.h"
#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "collect/PageSongs.h"
#include "crawler/CrawlLists.h"
#include "crawler/FetchAhead.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/PageFetch.h"
#include "crawler/page/ResolvedLinks.h"
#include "crawler/page/SharedLinkTexts.h"
#include "crawler/RedirectHops.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/Searching.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/UrlPolicy.h"
#include "crawler/urls/UrlResolve.h"
#include "fetch/SongSlots.h"
#include "textutil/UrlNormalForm.h"
#include "platform/Window.h"
#include "textutil/CaptureUrl.h"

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
// downloading: a base href, a page offered to the stock list, a song, or an archive of songs;
// or the end of the links of an HTML page a song's link answered with.
struct PageItem {
    enum Kind { Base, Page, Song, Archive, AnswerEnd };
    Kind kind;
    std::string url;         // for AnswerEnd, the base directory to go back to
    std::string key;         // empty when the URL is its own key, as most are
    std::string title;
    std::uint64_t textDigest = 0;   // of the link's text, when the text titles it
    bool excluded = false;   // a song robots.txt excludes, shown at its turn
    bool queued = false;     // a song downloading
    std::size_t answer = 0;  // for AnswerEnd, its page in readAnswers

    const char* Key() const { return key.empty() ? url.c_str() : key.c_str(); }
};

// The items of the page being taken, the first pageItemCount of pageItems. The items are
// kept from page to page, up to KeptPageItems of them, so that their texts' storage is
// reused rather than allocated again for every link.
constexpr std::size_t KeptPageItems = 8192;
std::vector<PageItem> pageItems;
std::size_t pageItemCount = 0;

// The HTML pages the page's song links answered with and were read as pages, in the order
// read: the song link's key, and whether every item of the page has taken its turn.
struct ReadAnswer {
    std::string songKey;
    bool whole;
};
std::vector<ReadAnswer> readAnswers;

// Makes the next item of the page: kind with url, and key and title for a song or archive.
PageItem& AddPageItem(PageItem::Kind kind, const char* url, const char* key = "", const char* title = "")
{
    if (pageItemCount == pageItems.size())
        pageItems.emplace_back();
    PageItem& item = pageItems[pageItemCount++];
    item.kind = kind;
    item.url.assign(url);
    item.key.assign(std::strcmp(key, url) == 0 ? "" : key);
    item.title.assign(title);
    item.textDigest = 0;
    item.excluded = false;
    item.queued = false;
    return item;
}

bool SearchStopped()
{
    return g_searching.load() != 1;
}

// The untitled form of an item whose link text two or more URLs of its page carry: a song
// or archive is titled by its file name (in UTF-8 from charset, its page's), a page by
// nothing.
void UntitleSharedText(PageItem& item, SharedLinkTexts& shared, PageCharset charset)
{
    if (item.textDigest == 0 || !shared.IsShared(item.textDigest))
        return;
    char fileName[TextBufferSize];
    char title[TextBufferSize];
    item.title.assign(item.kind == PageItem::Page
                          ? ""
                          : TitleInUtf8(FileNameOfUrl(item.url.c_str(), fileName), charset, title));
}

// The items of the links of the page in PageBuffer, in page order, each titled by title
// (UTF-8) when it is not null, else by its text in UTF-8: a song or archive with none by its
// file name, a page with none (and a frame's) by none, so that a song it answers with is
// titled by its own name. A text that links to two or more URLs of the page that may lead
// to songs (its song, archive and page links, a link to the page itself apart) titles none
// of them. On a capture in a web archive, as requested or after redirects, only the links
// to captures are followed: the archive's own pages are none of the page's. A song or
// archive met after a stop is left to the search that reads the page again, and
// *songsLeft says so.
void AddItemsOfPage(const char* title, bool* songsLeft)
{
    const int length = static_cast<int>(PageLength);
    const PageCharset charset = CharsetOfPage(PageContentType, PageBuffer, length);
    const char* pageUrl = PageUrl[0] ? PageUrl : CurrentRequest;
    ResolvedLinkReader reader(pageUrl, PageBuffer, length, charset, PageRefresh);
    ResolvedLink link;
    Capture capture;
    const bool capturePage = SplitCapture(pageUrl, &capture) || (!title && SplitCapture(CurrentRequest, &capture));
    char key[TextBufferSize];
    char capturePageKey[TextBufferSize];
    char captureSongKey[TextBufferSize];
    char pageKey[TextBufferSize];
    char fileName[TextBufferSize];
    char linkTitle[TextBufferSize];
    PageKey(pageUrl, pageKey);
    const std::size_t firstItem = pageItemCount;
    static SharedLinkTexts sharedTexts;
    sharedTexts.Clear();
    while (reader.Next(&link)) {
        if (link.kind == LinkKind::Base) {
            AddPageItem(PageItem::Base, link.url);
            continue;
        }
        UrlKey(link.url, key);
        // Most links are no capture: their page and song keys are their key.
        const bool captured = SplitCapture(key, &capture);
        if (capturePage && !captured)
            continue;
        const char* linkPageKey = key;
        if (captured) {
            CapturePageKey(key, capturePageKey);
            linkPageKey = capturePageKey;
        }
        const bool toItself = std::strcmp(linkPageKey, pageKey) == 0;
        if (link.kind == LinkKind::Refresh && toItself)
            continue;   // a page that reloads itself
        const bool archive = IsArchiveLink(key) && !IsMidiLink(key);
        const bool song = archive || IsMidiLink(key);
        const bool byText = !title && link.title[0] && (song || LeadsToAPage(link.kind)) && !toItself;
        if (byText && captured) {
            CaptureSongKey(key, captureSongKey);   // a song's captures are one URL
            sharedTexts.Note(link.textDigest, captureSongKey);
        } else if (byText) {
            sharedTexts.Note(link.textDigest, key);
        }
        PageItem* item = nullptr;
        if (!song) {
            if (LeadsToAPage(link.kind))
                item = &AddPageItem(PageItem::Page, link.url, linkPageKey,
                                    title                 ? title
                                    : IsFrame(link.kind) ? ""
                                                         : TitleInUtf8(link.title, charset, linkTitle));
        } else if (SearchStopped()) {
            *songsLeft = true;
        } else if (MeetMidiLink(key)) {
            const char* text = link.title[0] ? link.title : FileNameOfUrl(link.url, fileName);
            item = &AddPageItem(archive ? PageItem::Archive : PageItem::Song, link.url, key,
                                title ? title : TitleInUtf8(text, charset, linkTitle));
        }
        if (item && byText)
            item->textDigest = link.textDigest;
    }
    if (sharedTexts.AnyShared())
        for (std::size_t i = firstItem; i < pageItemCount; ++i)
            UntitleSharedText(pageItems[i], sharedTexts, charset);
}

// Each song among items [from, to) downloading, unless robots.txt excludes it: after the
// songs queued so far, or (next) before those not awaited yet.
void QueueSongs(PageSongs& songs, std::size_t from, std::size_t to, bool next)
{
    for (std::size_t i = from; i < to; ++i) {
        PageItem& item = pageItems[i];
        if (item.kind != PageItem::Song)
            continue;
        item.excluded = !RobotsPermit(item.url.c_str());
        const SongLink song{item.url.c_str(), item.Key(), item.title.c_str()};
        item.queued = !item.excluded && (next ? songs.AddNext(song) : songs.Add(song));
    }
}

// The HTML page the song link of items[turn] answered with, read at once as a page unless
// its URL is visited: it is visited, shown, and, unless its body was read before in the run,
// its links become the items right after the song's, titled by the song's title, the page's
// base directory following them. Its songs download beside those of the page.
void ReadAnswerAsPage(PageSongs& songs, std::size_t turn, const PageAnswer& answer)
{
    char normal[TextBufferSize];
    char key[TextBufferSize];
    if (answer.finalUrl.size() >= TextBufferSize || !NormaliseUrl(answer.finalUrl.c_str(), normal))
        return;
    PageKey(normal, key);
    if (!NotVisited(key))
        return;
    AppendVisited(key);
    const std::string title = pageItems[turn].title;
    readAnswers.push_back({pageItems[turn].Key(), false});
    TakePageAnswer(answer);
    const std::size_t end = pageItemCount;
    if (PageBodyIsNew()) {
        bool songsLeft = false;
        AddPageItem(PageItem::Base, PageUrl);
        AddItemsOfPage(title.c_str(), &songsLeft);
    }
    AddPageItem(PageItem::AnswerEnd, BaseDirectory).answer = readAnswers.size() - 1;
    const auto at = pageItems.begin() + static_cast<std::ptrdiff_t>(turn + 1);
    std::rotate(at, pageItems.begin() + static_cast<std::ptrdiff_t>(end),
                pageItems.begin() + static_cast<std::ptrdiff_t>(pageItemCount));
    QueueSongs(songs, turn + 1, turn + 1 + pageItemCount - end, true);
}

// The pages read as answers that did not take every turn (a stop, a song the directory
// could not take), and every one read after the first of them, are no longer visited and
// their song links no longer met, so that the search that reads the page again reads them
// too. They are the latest visits, each a new one.
void UndoUnfinishedAnswers()
{
    std::size_t first = 0;
    while (first < readAnswers.size() && readAnswers[first].whole)
        ++first;
    for (std::size_t i = readAnswers.size(); i > first; --i) {
        ForgetLastVisit();
        ForgetMidiLink(readAnswers[i - 1].songKey.c_str());
    }
}

// An archive at its turn, read while the page's songs download, its members coming into a
// song slot of its own. One not read whole is no longer met.
SongsRead TakeArchive(const PageItem& item)
{
    if (!RobotsAllow(item.url.c_str())) {
        ForgetMidiLink(item.Key());
        return {};
    }
    const SongSlot slot;
    const SongsRead read = DownloadArchive(item.url.c_str(), item.Key(), item.title.c_str(), CheckSearchHop,
                                           slot.Number(), SearchStopped);
    if (!read.Whole())
        ForgetMidiLink(item.Key());
    return read;
}

// The song of items[turn] awaited at its turn, judged unless a stop came first, and the
// HTML page it may have answered with read; one not judged, or that the directory could not
// take, is no longer met.
SongsRead TakeSong(PageSongs& songs, std::size_t turn)
{
    const HttpOutcome outcome = songs.AwaitNext(CheckSearchHop);
    const PageItem& item = pageItems[turn];
    if (SearchStopped()) {
        ForgetMidiLink(item.Key());
        return {0, true};
    }
    int number = 0;
    std::optional<PageAnswer> answer;
    const SongSave kept = songs.JudgeAwaited(outcome, &number, &answer);
    if (kept.result == SongSave::Saved)
        ShowNewSong(item.title.c_str());
    if (kept.result == SongSave::StorageFailed) {
        ForgetMidiLink(item.Key());
        return {kept.error, false};
    }
    if (answer && !SearchStopped())
        ReadAnswerAsPage(songs, turn, *answer);
    return {};
}

// The page's items, each at its turn, its songs downloaded side by side once robots.txt
// has answered for each and judged in page order. A MIDI link is never queued as a page.
// After a stop no song or archive is judged and those left are no longer met, so that a
// later search fetches them; the links to pages are still offered. A song the directory
// could not take ends the page there.
SongsRead TakeTurns()
{
    PageSongs songs(SearchConnections());
    QueueSongs(songs, 0, pageItemCount, false);
    SongsRead read;
    std::size_t turn = 0;
    for (; turn < pageItemCount && read.storageError == 0; ++turn) {
        const PageItem& item = pageItems[turn];
        SongsRead itemRead;
        if (item.kind == PageItem::Base) {
            ComputeBaseDirectory(item.url.c_str());
        } else if (item.kind == PageItem::Page) {
            AddStockByKey(item.url.c_str(), item.Key(), item.title.c_str());
        } else if (item.kind == PageItem::AnswerEnd) {
            std::snprintf(BaseDirectory, sizeof BaseDirectory, "%s", item.url.c_str());
            readAnswers[item.answer].whole = !SearchStopped();
        } else if (SearchStopped()) {
            ForgetMidiLink(item.Key());
            itemRead.stopped = true;
        } else if (item.kind == PageItem::Archive) {
            itemRead = TakeArchive(item);
        } else if (item.excluded) {
            ShowRobotsExclusion(item.url.c_str());
        } else if (item.queued) {
            itemRead = TakeSong(songs, turn);
        }
        read.storageError = itemRead.storageError;
        read.stopped = read.stopped || itemRead.stopped;
    }
    for (; turn < pageItemCount; ++turn)
        if (pageItems[turn].kind == PageItem::Song || pageItems[turn].kind == PageItem::Archive)
            ForgetMidiLink(pageItems[turn].Key());
    if (!read.Whole())
        UndoUnfinishedAnswers();
    return read;
}

}  // namespace

SongsRead ProcessPage()
{
    pageItemCount = 0;
    readAnswers.clear();
    bool songsLeft = false;
    AddItemsOfPage(nullptr, &songsLeft);
    SongsRead read = TakeTurns();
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
