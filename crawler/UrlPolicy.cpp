// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/UrlPolicy.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "crawler/CrawlLists.h"
#include "crawler/urls/QueryVariants.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/urls/UrlResolve.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlFileType.h"

namespace {

// Pictures, sounds, videos, programs and documents: a URL that names one is no page. Its
// type is judged by the file's name alone, so that "kdump3.html" or "/jpgallery/" is a page.
constexpr std::string_view mediaSuffixes[] = {
    ".gif", ".jpg", ".jpeg", ".wav", ".aif", ".aiff", ".mp3", ".ram", ".mpg", ".exe", ".pdf",
};
constexpr FileTypeSuffixes MediaFileType{mediaSuffixes, 11};

// Every marker the policy tests in the URL's text, in one set, so that a URL is scanned
// once for all of them: 3 JavaScript markers, the personal-page marker, 5 penalty markers
// and 4 bonus markers.
const char* const markerTexts[] = {
    "JavaScript", "javascript", "JAVASCRIPT",
    "/~",
    ".edu", "yahoo", "%", "webring", "slashdot",
    "midi", "MIDI", "music", "MUSIC",
};
static_assert(sizeof markerTexts / sizeof *markerTexts == 13, "the lists' sizes below");

constexpr unsigned long long Markers(int first, int count)
{
    return ((1ull << count) - 1) << first;
}
constexpr unsigned long long JavaScriptMarkers = Markers(0, 3);
constexpr unsigned long long PersonalPageMarkers = Markers(3, 1);
constexpr unsigned long long PenaltyMarkers = Markers(4, 5);
constexpr unsigned long long BonusMarkers = Markers(9, 4);

const PatternSet UrlMarkers(markerTexts);

// The tests of IsAdmissible on the text and the lists, without the markers'.
bool PassesListTests(const char* url)
{
    if (url[0] == '\0' || std::strcmp(url, "http://") == 0 || std::strcmp(url, "https://") == 0 ||
        std::strlen(url) >= 256)
        return false;
    return NotListed(url) == 1;
}

int ScoreWithMarkers(const char* url, unsigned long long markers)
{
    int score = 2;
    if (markers & PersonalPageMarkers)
        ++score;
    if (markers & PenaltyMarkers)
        --score;
    if (CountOccurrences("/", url) == 3)
        --score;
    if (markers & BonusMarkers)
        score += 2;
    if (std::strstr(url, BaseDirectory))
        score = 0;
    return score;
}

// The stock list's order by score: 4 and 5 first, then 3, 2, 1 and 0.
constexpr int ScoreGroups = 5;

int ScoreGroup(signed char score)
{
    return score >= 4 ? 0 : score > 0 ? 4 - score : 4;
}

StockEntry sortScratch[ListSlots];

}  // namespace

// A full stock list takes no more: an add would only replace the entry past the cap, which
// nothing reads, so the tests are not worth making.
void AddStock(const char* link, const char* title)
{
    if (StockCount.load() >= ListCap)
        return;
    char key[TextBufferSize];
    PageKey(link, key);
    AddStockByKey(link, key, title);
}

// The trap guard, the variant count and the score judge a capture in a web archive by its
// original's key; the list tests, the media and the JavaScript markers by its own.
void AddStockByKey(const char* link, const char* url, const char* title)
{
    if (StockCount.load() >= ListCap)
        return;
    Capture capture;
    char originalKey[TextBufferSize];
    const bool captured = SplitCapture(link, &capture);
    if (captured)
        UrlKey(capture.original, originalKey);
    const char* judged = captured ? originalKey : url;
    if (IsTrapUrl(judged) == 1)
        return;
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    if (!PassesListTests(url))
        return;
    const unsigned long long markers = UrlMarkers.FoundIn(url);
    if ((markers & JavaScriptMarkers) != 0 || NotMediaFile(url) != 1 || !TakeQueryVariant(judged))
        return;
    const int score = ScoreWithMarkers(judged, captured ? UrlMarkers.FoundIn(judged) : markers);
    AppendStock(url, static_cast<signed char>(score), link, title);
}

int IsAdmissible(const char* url)
{
    return PassesListTests(url) && NotMediaFile(url) == 1 && NotJavaScript(url) == 1 ? 1 : 0;
}

int NotMediaFile(const char* url)
{
    return NamesFileType(url, MediaFileType) ? 0 : 1;
}

int NotJavaScript(const char* url)
{
    return UrlMarkers.FoundIn(url) & JavaScriptMarkers ? 0 : 1;
}

int ScoreUrl(const char* url)
{
    return ScoreWithMarkers(url, UrlMarkers.FoundIn(url));
}

// The list is in order but for the entries added since it last was sorted, most often at
// its end: the run in order from the head stays, the rest is sorted into the scratch array
// by counting, keeping their order within a group, and merged in from the back, an entry of
// the run before a sorted one of its group. The head of the run that no sorted entry passes
// is never moved.
void SortStock()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int count = StockCount.load(std::memory_order_relaxed);
    int ordered = count > 0 ? 1 : 0;
    while (ordered < count && ScoreGroup(StockList[ordered - 1].score) <= ScoreGroup(StockList[ordered].score))
        ++ordered;
    if (ordered == count)
        return;
    int next[ScoreGroups + 1] = {};
    for (int i = ordered; i < count; ++i)
        ++next[ScoreGroup(StockList[i].score) + 1];
    for (int group = 1; group <= ScoreGroups; ++group)
        next[group] += next[group - 1];
    for (int i = ordered; i < count; ++i)
        sortScratch[next[ScoreGroup(StockList[i].score)]++] = StockList[i];
    int kept = ordered;
    int sorted = count - ordered;
    for (int at = count; sorted > 0;) {
        if (kept > 0 && ScoreGroup(StockList[kept - 1].score) > ScoreGroup(sortScratch[sorted - 1].score))
            StockList[--at] = StockList[--kept];
        else
            StockList[--at] = sortScratch[--sorted];
    }
}

int AddTypedUrl(const char* text, int checkAdmission)
{
    char url[256];
    char normal[TextBufferSize] = "";
    if (checkAdmission) {
        if (!NormaliseUrl(text, normal))
            return 0;
        PageKey(normal, url);
    } else {
        std::strncpy(url, text, 255);
        url[255] = '\0';
    }
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    if (StockCount.load(std::memory_order_relaxed) >= ListCap)
        return 0;
    if (checkAdmission && IsAdmissible(url) != 1)
        return 0;
    return AppendUnscoredStock(url, normal);
}
