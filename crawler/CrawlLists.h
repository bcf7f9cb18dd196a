// SPDX-License-Identifier: GPL-3.0-or-later
// The lists that drive the search: URLs still to visit and URLs visited. Each is a fixed
// array of ListSlots slots; entries in use are slots 0 to count - 1. Beside the visited
// list, which holds the latest visits (from ListCap / 2 to ListCap of them), the visited
// set holds every one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>


// The size of each crawl list.
constexpr int ListSlots = 10000;
constexpr int ListCap = ListSlots - 1;   // the most entries the stock list counts

// url is the entry's key (UrlKey.h); request, when not null, the link as written, which
// the page's GET asks for; title, when not null, the title of the link that offered it
// (UTF-8).
struct StockEntry {
    char* url;
    signed char score;
    char* request = nullptr;
    char* title = nullptr;
};

extern StockEntry StockList[ListSlots];
extern char* VisitedList[ListSlots];

// Each count is raised only after its entry is complete (release), so a reader that loads
// the count (acquire) finds complete entries below it.
extern std::atomic<int> StockCount;
extern std::atomic<int> VisitedCount;

// URL (the key) of the page of the current search pass, the score it had in the stock list,
// and the URL its GET asks for: the link as written.
extern char CurrentUrl[256];
extern signed char CurrentScore;
extern char CurrentRequest[256];
// The title of the link that offered CurrentUrl (UTF-8; "" for none: a typed URL, a frame,
// a link with no text).
extern char CurrentTitle[256];

// Serialises every change and scan of the stock and visited lists across the window's
// thread and the search thread. Recursive so that a composite step (admission test and
// append) can hold it around the single operations. Never held across a window call.
std::recursive_mutex& CrawlListLock();

void TakeNextUrl();
// Appends url with its score; request is the link as written when it differs from url,
// title the link's title (UTF-8; null or "" for none).
void AppendStock(const char* url, signed char score, const char* request = nullptr,
                 const char* title = nullptr);
// Appends url (cut to 255 characters) keeping the score byte its slot last held, as the
// Add URL command does, request (null or "" for url itself) being what its GET asks for;
// refused on a full list. 1 when appended.
int AppendUnscoredStock(const char* url, const char* request = nullptr);
// Adds CurrentUrl to the visited set and appends it to the visited list, whose older half
// makes room when it holds ListCap.
void AddVisited();
// Adds url as AddVisited does CurrentUrl.
void AppendVisited(const char* url);
// Puts CurrentUrl back at the head of the stock list with its score, and takes it out of the
// visited list and set (when it was not visited before), when its pass did not happen after
// all (a stop ended its fetch).
void ReturnCurrentUrl();
// Takes the last visited entry out of the list and the set, which did not hold it before:
// the URL a page led to, when its pass is undone.
void ForgetLastVisit();
int NotInStock(const char* url);
// Asks the visited set.
int NotVisited(const char* url);
// NotInStock and NotVisited together, with one hash for both.
int NotListed(const char* url);

// The visited set as it is, and a hash of it restored (VisitedSet::Hash of a URL).
std::vector<uint64_t> VisitedHashes();
void RestoreVisitedHash(uint64_t hash);
void RefreshLists();

// Releases every counted entry of the stock and visited lists, sets their counts to 0 and
// empties the visited set.
void ResetSearchLists();

// ResetSearchLists, and the found list emptied too.
void ResetCrawlLists();
