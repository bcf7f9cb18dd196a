#include "crawler/UrlPolicy.h"

#include <cstring>
#include <mutex>

#include "crawler/CrawlLists.h"
#include "crawler/UrlResolve.h"
#include "textutil/TextScan.h"

namespace {

const char* const javaScriptMarkers[] = {"JavaScript", "javascript", "JAVASCRIPT"};
const char* const mediaMarkers[] = {".gif", "jpg",  ".GIF", "JPG",  ".wav", ".aif", "mp3", ".WAV",
                                    ".AIF", "MP3",  ".ram", ".mpg", ".RAM", ".MPG", ".exe", ".EXE",
                                    ".pdf", ".PDF", ".zip", ".lzh", ".ZIP", ".LZH"};
const char* const personalPageMarkers[] = {"/~"};
const char* const penaltyMarkers[] = {".edu", "yahoo", "%", "webring", "slashdot"};
const char* const bonusMarkers[] = {"midi", "MIDI", "music", "MUSIC"};

// Every link of every page meets these tests.
const PatternSet JavaScriptMarkers(javaScriptMarkers);
const PatternSet MediaMarkers(mediaMarkers);
const PatternSet PersonalPageMarkers(personalPageMarkers);
const PatternSet PenaltyMarkers(penaltyMarkers);
const PatternSet BonusMarkers(bonusMarkers);

struct SortItem {
    char* url;
    signed char score;
    bool taken;
};

SortItem sortScratch[ListSlots];

}  // namespace

void AddStock(const char* url)
{
    if (IsTrapUrl(url) == 1)
        return;
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    if (IsAdmissible(url) == 1)
        AppendStock(url, static_cast<signed char>(ScoreUrl(url)));
}

int IsAdmissible(const char* url)
{
    if (url[0] == '\0' || std::strcmp(url, "http://") == 0 || std::strcmp(url, "https://") == 0 ||
        std::strlen(url) >= 256)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
        if (NotInStock(url) != 1 || NotVisited(url) != 1)
            return 0;
    }
    return NotMediaFile(url) == 1 && NotJavaScript(url) == 1 ? 1 : 0;
}

int NotMediaFile(const char* url)
{
    return MediaMarkers.FoundIn(url) ? 0 : 1;
}

int NotJavaScript(const char* url)
{
    return JavaScriptMarkers.FoundIn(url) ? 0 : 1;
}

int ScoreUrl(const char* url)
{
    int score = 2;
    if (PersonalPageMarkers.FoundIn(url))
        ++score;
    if (PenaltyMarkers.FoundIn(url))
        --score;
    if (CountOccurrences("/", url) == 3)
        --score;
    if (BonusMarkers.FoundIn(url))
        score += 2;
    if (std::strstr(url, BaseDirectory))
        score = 0;
    return score;
}

void SortStock()
{
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int count = StockCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        sortScratch[i] = {StockList[i].url, StockList[i].score, false};
    int next = 0;
    for (int least = 4; least >= 0; --least)
        for (int i = 0; i < count; ++i) {
            SortItem& item = sortScratch[i];
            if (item.taken || item.score < least)
                continue;
            StockList[next++] = {item.url, item.score};
            item.taken = true;
        }
}

int AddTypedUrl(const char* text, int checkAdmission)
{
    char url[256];
    if (checkAdmission) {
        if (!NormaliseUrl(text, url))
            return 0;
    } else {
        std::strncpy(url, text, 255);
        url[255] = '\0';
    }
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    if (StockCount.load(std::memory_order_relaxed) >= ListCap)
        return 0;
    if (checkAdmission && IsAdmissible(url) != 1)
        return 0;
    return AppendUnscoredStock(url);
}
