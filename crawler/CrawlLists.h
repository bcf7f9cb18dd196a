// The lists that drive the search: URLs still to visit and URLs visited. Each is a fixed
// array of ListSlots slots; entries in use are slots 0 to count - 1.
#pragma once

#include <atomic>
#include <mutex>

// The size of each crawl list.
constexpr int ListSlots = 10000;
constexpr int ListCap = ListSlots - 1;   // the most entries the stock list counts

struct StockEntry {
    char* url;
    signed char score;
};

extern StockEntry StockList[ListSlots];
extern char* VisitedList[ListSlots];

// Each count is raised only after its entry is complete (release), so a reader that loads
// the count (acquire) finds complete entries below it.
extern std::atomic<int> StockCount;
extern std::atomic<int> VisitedCount;

// URL of the page of the current search pass, and the score it had in the stock list.
extern char CurrentUrl[256];
extern signed char CurrentScore;

// Serialises every change and scan of the stock and visited lists across the window's
// thread and the search thread. Recursive so that a composite step (admission test and
// append) can hold it around the single operations. Never held across a window call.
std::recursive_mutex& CrawlListLock();

void TakeNextUrl();
void AppendStock(const char* url, signed char score);
// Appends url (cut to 255 characters) keeping the score byte its slot last held, as the
// Add URL command does; refused on a full list. 1 when appended.
int AppendUnscoredStock(const char* url);
void AddVisited();
// Appends url to the visited list as AddVisited does with CurrentUrl.
void AppendVisited(const char* url);
// Puts CurrentUrl back at the head of the stock list with its score, and takes it out of the
// visited list, when its pass did not happen after all (a stop ended its fetch).
void ReturnCurrentUrl();
int NotInStock(const char* url);
int NotVisited(const char* url);
// NotInStock and NotVisited together, in one look-up of each list.
int NotListed(const char* url);
void RefreshLists();

// Releases every counted entry of the stock and visited lists and sets their counts to 0.
void ResetSearchLists();

// ResetSearchLists, and the found list emptied too.
void ResetCrawlLists();
