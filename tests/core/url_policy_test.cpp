// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/urls/QueryVariants.h"
#include "crawler/UrlPolicy.h"
#include "crawler/urls/UrlResolve.h"
#include "support/StockContents.h"

namespace {

class UrlPolicyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCrawlLists();
        ForgetQueryVariants();
        std::strcpy(BaseDirectory, "http://host/dir/");
    }
    void TearDown() override { ResetCrawlLists(); }
};

TEST_F(UrlPolicyTest, AdmitsOnlyNewNonMediaNonScriptUrls)
{
    AppendStock("http://host/queued.html", 2);
    std::strcpy(CurrentUrl, "http://host/seen.html");
    AddVisited();
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {"http://", 0},
        {"https://", 0},
        {"HTTPS://", 1},   // only the lower-case scheme alone is refused, as for http
        {"https://host/", 1},
        {"ftp://host/", 1},
        {"abc", 1},
        {"http://" + std::string(248, 'x'), 1},   // 255 characters
        {"http://" + std::string(249, 'x'), 0},   // 256
        {"http://host/queued.html", 0},
        {"http://host/Queued.html", 1},
        {"http://host/queued.html/", 1},
        {"http://host/seen.html", 0},
        {"http://host/seen.htmL", 1},
        {"http://host/dir/song.mid", 1},
        {"javascript:void(0)", 0},
        {"http://host/?go=JavaScript", 0},
        {"http://host/JAVASCRIPT/", 0},
        {"http://host/Javascript/", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAdmissible(c.first.c_str()), c.second) << c.first;
}

// A media type is the end of the path's last segment or of a query value, never text
// elsewhere in the URL.
TEST_F(UrlPolicyTest, RefusesMediaFilesByTheirTypeAlone)
{
    const std::pair<const char*, int> cases[] = {
        {"http://host/csound/kdump3.html", 1},
        {"http://host/mp3in.html", 1},
        {"http://host/mp3_midi/index.html", 1},
        {"http://host/jpgallery/", 1},
        {"http://host/jpgallery.html", 1},
        {"http://host/photos/jpg/index.html", 1},
        {"http://mp3.host/", 1},
        {"http://host/x.jpg/", 1},
        {"http://host/view?a.jpg", 1},
        {"http://host/p.html#a.jpg", 1},
        {"http://host/x.LZH", 1},
        {"http://host/songs.zip", 1},
        {"http://host/photo.JPG", 0},
        {"http://host/a.Gif", 0},
        {"http://host/a.gif", 0},
        {"http://host/p.jpeg", 0},
        {"http://host/tune.mp3", 0},
        {"http://host/s.AIFF", 0},
        {"http://host/x.aif", 0},
        {"http://host/v.wav", 0},
        {"http://host/r.ram", 0},
        {"http://host/m.MPG", 0},
        {"http://host/setup.exe", 0},
        {"http://host/doc.pdf", 0},
        {"http://host/img.cgi?file=a.jpg", 0},
        {"http://host/img.cgi?x=1&file=a.jpg", 0},
        {"http://host/img.cgi?file=a.jpg&x=1", 0},
        {"http://host/img.cgi?file=a.jpg.html", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotMediaFile(c.first), c.second) << c.first;
        EXPECT_EQ(IsAdmissible(c.first), c.second) << c.first;
    }
    AddStock("http://host/mp3_midi/index.html");
    AddStock("http://host/img.cgi?file=a.jpg");
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://host/mp3_midi/index.html"}));
}

TEST_F(UrlPolicyTest, ScoresFavourMusicAndPersonalPagesAndPutTheCurrentDirectoryLast)
{
    const std::pair<const char*, int> cases[] = {
        {"http://host/dir/b.html", 0},
        {"http://host/dir/sub/x.html", 0},
        {"http://host/up.html", 1},
        {"http://other/", 1},
        {"http://other", 2},
        {"http://other/a/b.html", 2},
        {"http://other/dir/song.mid", 2},
        {"http://other/a%20b/", 1},
        {"http://other/midi/", 4},
        {"http://other/MIDI/x.htm", 4},
        {"http://other/Midi/", 2},
        {"http://other/~user/music/", 5},
        {"http://www.yahoo.example/a/", 1},
        {"http://slashdot.example/a/b/", 1},
        {"http://cs.uni.edu/a/", 1},
        {"http://webring.example/~m/midi/", 4},
        {"http://host/~user/", 3},
        {"http://host/~user", 2},
        {"http://a.edu/", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreUrl(c.first), c.second) << c.first;

    BaseDirectory[0] = '\0';
    EXPECT_EQ(ScoreUrl("http://other/~user/music/"), 0);
    EXPECT_EQ(ScoreUrl("http://other/"), 0);
}

TEST_F(UrlPolicyTest, AddStockAppendsAdmissibleUrlsWithTheirScores)
{
    AddStock("http://other/midi/");
    AddStock("http://other/midi/");
    AddStock("http://host/dir/b.html");
    AddStock("http://host/a.gif");
    AddStock("");
    AddStock("http://host/a/a/a/");
    AddStock("http://host/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17");
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://other/midi/", "http://host/dir/b.html"}));
    EXPECT_EQ(StockScores(), (std::vector<int>{4, 0}));
}

// Of the URLs that differ only in their query, those that bring no parameter name past 100
// values, and the query strings of one path past 1000, enter the stock list; the bare path
// is not counted, nor is a URL refused by another test. Each scheme, host, port and path
// counts apart.
TEST_F(UrlPolicyTest, AddStockTakes100ValuesOfEachParameterOfOnePath)
{
    auto variants = [](const std::string& path, int first, int count, const std::string& rest = "") {
        std::vector<std::string> urls;
        for (int i = first; i < first + count; ++i)
            urls.push_back(path + "?month=" + std::to_string(i) + rest);
        return urls;
    };
    auto joined = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> urls;
        for (const std::vector<std::string>& part : parts)
            urls.insert(urls.end(), part.begin(), part.end());
        return urls;
    };
    auto sortOrders = [&] {
        std::vector<std::string> urls;
        for (const char* sort : {"date", "title", "size"})
            for (int page = 1; page <= 50; ++page)
                urls.push_back("http://lib/list.php?sort=" + std::string(sort) + "&page=" + std::to_string(page));
        return urls;
    };
    auto grid = [](int side) {
        std::vector<std::string> urls;
        for (int a = 0; a < side; ++a)
            for (int b = 0; b < side; ++b)
                urls.push_back("http://grid/g.cgi?a=" + std::to_string(a) + "&b=" + std::to_string(b));
        return urls;
    };
    const struct {
        const char* name;
        std::vector<std::string> offered;
        int entered;
        int visitedFirst = 0;   // the first ones visited before they are offered
    } cases[] = {
        {"a calendar", variants("http://cal/c.cgi", 0, 150), 100},
        {"the bare path is not counted", joined({{"http://cal/c.cgi"}, variants("http://cal/c.cgi", 0, 150)}), 101},
        {"three sort orders of a 50-page list", sortOrders(), 150},
        {"a name past 100 values beside one that stays", variants("http://cal/c.cgi", 0, 150, "&view=list"), 100},
        {"1000 query strings in all", grid(40), 1000},
        // "v" is a name with no value, "v=" one with an empty value: two values of v.
        {"values of none and empty ones, and empty pieces", joined({
             variants("http://cal/c.cgi", 0, 98),
             {"http://cal/c.cgi?month", "http://cal/c.cgi?month=&&", "http://cal/c.cgi?&month=&x=1",
              "http://cal/c.cgi?month=98"}}),
         101},
        {"compared as written", joined({variants("http://cal/c.cgi", 0, 100),
                                         {"http://cal/c.cgi?month=%31", "http://cal/c.cgi?Month=1",
                                          "http://cal/c.cgi?month=0&"}}),
         102},
        {"one URL offered again", std::vector<std::string>(150, "http://cal/c.cgi?month=1"), 1},
        {"visited ones are refused, not counted", variants("http://cal/c.cgi", 0, 150), 100, 50},
        {"another path, host, port or scheme", [&] {
             std::vector<std::string> urls;
             for (const char* path : {"http://cal/c.cgi", "http://cal/d.cgi", "http://cal/c.cgi/",
                                      "http://other/c.cgi", "http://cal:8080/c.cgi", "https://cal/c.cgi"})
                 for (const std::string& url : variants(path, 0, 101))
                     urls.push_back(url);
             return urls;
         }(), 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCrawlLists();
        ForgetQueryVariants();
        for (int i = 0; i < c.visitedFirst; ++i)
            AppendVisited(c.offered[i].c_str());
        for (const std::string& url : c.offered)
            AddStock(url.c_str());
        EXPECT_EQ(StockCount.load(), c.entered);
        if (c.visitedFirst > 0) {
            EXPECT_EQ(StockUrls().front(), c.offered[c.visitedFirst]);
            EXPECT_EQ(StockUrls().back(), c.offered.back());
        }
    }
}

// Typed URLs neither count nor are refused; a new search start counts afresh.
// A capture in a web archive is judged by its original: the trap guard sees the original's
// path, the variants count by it, and the score is the original's against the base
// directory of a capture page's original; it is stored by its page key.
TEST_F(UrlPolicyTest, ACaptureIsJudgedByItsOriginal)
{
    const std::string archive = "http://archive.example/web/";
    std::string deep = "http://site.jp";
    for (int i = 0; i < 14; ++i)
        deep += "/d" + std::to_string(i);
    AddStock((archive + "20010305123456/" + deep + "/").c_str());   // 19 segments, of them the original's 15
    AddStock((archive + "2001/http://site.jp/a/a/a/").c_str());
    EXPECT_EQ(StockUrls(), std::vector<std::string>{archive + "20010305123456/" + deep + "/"});

    ResetCrawlLists();
    for (int month = 0; month < 101; ++month)
        AddStock((archive + "20010101" + std::to_string(100000 + month) + "id_/http://cal.jp/c.cgi?month=" +
                  std::to_string(month)).c_str());
    EXPECT_EQ(StockCount.load(), 100);
    EXPECT_EQ(StockUrls().front(), archive + "20010101100000/http://cal.jp/c.cgi?month=0");
    EXPECT_STREQ(StockList[0].request, (archive + "20010101100000id_/http://cal.jp/c.cgi?month=0").c_str());

    ResetCrawlLists();
    ComputeBaseDirectory((archive + "20010305123456/http://site.jp/~user/midi/index.html").c_str());
    EXPECT_STREQ(BaseDirectory, "http://site.jp/~user/midi/");
    AddStock((archive + "20010305123456/http://site.jp/~user/midi/b.html").c_str());
    AddStock((archive + "20010305123456/http://other.jp/~user/midi/b.html").c_str());
    EXPECT_EQ(StockScores(), (std::vector<int>{0, 5}));
}

TEST_F(UrlPolicyTest, TypedUrlsAndANewRunAreOutsideTheCount)
{
    for (int i = 0; i < 100; ++i)
        AddStock(("http://cal/c.cgi?day=" + std::to_string(i)).c_str());
    AddStock("http://cal/c.cgi?day=100");
    EXPECT_EQ(StockCount.load(), 100);
    EXPECT_EQ(AddTypedUrl("http://cal/c.cgi?day=101", 1), 1);
    AddStock("http://cal/c.cgi?day=102");
    EXPECT_EQ(StockCount.load(), 101);

    ForgetQueryVariants();
    AddStock("http://cal/c.cgi?day=103");
    EXPECT_EQ(StockCount.load(), 102);
}

TEST_F(UrlPolicyTest, SortStockGroupsByScoreAndKeepsOrderWithinAGroup)
{
    const struct {
        std::vector<int> before;
        std::vector<int> after;
        std::vector<int> order;   // the old positions, in the new order
    } cases[] = {
        {{2, 5, 0, 4, 3, 2}, {5, 4, 3, 2, 2, 0}, {1, 3, 4, 0, 5, 2}},
        {{4, 5}, {4, 5}, {0, 1}},
        {{0, 1, 0, 1}, {1, 1, 0, 0}, {1, 3, 0, 2}},
        // A list in order with entries added after it: each goes after its group's.
        {{5, 4, 3, 2, 2, 0, 4, 2, 0, 3}, {5, 4, 4, 3, 3, 2, 2, 2, 0, 0}, {0, 1, 6, 2, 9, 3, 4, 7, 5, 8}},
        {{5, 3, 1}, {5, 3, 1}, {0, 1, 2}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        ResetCrawlLists();
        for (size_t i = 0; i < c.before.size(); ++i)
            AppendStock(("http://e/" + std::to_string(i)).c_str(),
                        static_cast<signed char>(c.before[i]));
        SortStock();
        EXPECT_EQ(StockScores(), c.after);
        std::vector<std::string> expected;
        for (int old : c.order)
            expected.push_back("http://e/" + std::to_string(old));
        EXPECT_EQ(StockUrls(), expected);
        for (const std::string& url : expected)
            EXPECT_EQ(NotInStock(url.c_str()), 0) << url;
    }
}

TEST_F(UrlPolicyTest, SortStockReordersAFullListAndLeavesTheUncountedSlot)
{
    for (int i = 0; i < 10000; ++i)
        AppendStock(("http://e/" + std::to_string(i)).c_str(), static_cast<signed char>(i % 6));
    SortStock();
    ASSERT_EQ(StockCount.load(), 9999);
    EXPECT_STREQ(StockList[0].url, "http://e/4");
    EXPECT_STREQ(StockList[9998].url, "http://e/9996");
    EXPECT_STREQ(StockList[9999].url, "http://e/9999");
    // Groups 4-5, 3, 2, 1, 0 follow one another; 4 and 5 share the first.
    const std::vector<int> scores = StockScores();
    for (size_t i = 1; i < scores.size(); ++i)
        ASSERT_GE(std::min(scores[i - 1], 4), std::min(scores[i], 4)) << i;
}

// Checked, the normal form is what is tested and stored; unchecked, the text as typed.
TEST_F(UrlPolicyTest, AddTypedUrlChecksTheNormalFormOnlyWhenAsked)
{
    std::strcpy(CurrentUrl, "http://host/seen.html");
    AddVisited();
    const struct {
        const char* text;
        int check;
        const char* stored;   // null when refused
    } cases[] = {
        {"http://", 1, nullptr},
        {"host/page.html", 1, nullptr},
        {"ftp://host/", 1, nullptr},
        {"javascript:go()", 1, nullptr},
        {"HTTP://Host:80/seen.html#top", 1, nullptr},
        {"HTTP://Host:80/new.html#top", 1, "http://host/new.html"},
        {"http://host/new.html", 1, nullptr},
        {"http://host/a/../new.html", 1, nullptr},
        {"http://host/a/a/a/", 1, "http://host/a/a/a/"},   // the trap guard is for links only
        {"http://host/seen.html?sid=0123456789abcdef", 1, nullptr},   // its key is visited
        {"http://host/b.html;jsessionid=X?PHPSESSID=0123456789abcdef", 1, "http://host/b.html"},
        {"http://host/b.html;jsessionid=Y", 0, "http://host/b.html;jsessionid=Y"},
        {"http://host/new.html", 0, "http://host/new.html"},
        {"HTTP://Host:80/x", 0, "HTTP://Host:80/x"},
        {"http://", 0, "http://"},
        {"host/page.html", 0, "host/page.html"},
        {"", 0, ""},
        {"http://host/a.gif", 0, "http://host/a.gif"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        const int appended = c.stored != nullptr ? 1 : 0;
        EXPECT_EQ(AddTypedUrl(c.text, c.check), appended) << c.text << " check " << c.check;
        if (appended)
            expected.push_back(c.stored);
    }
    EXPECT_EQ(StockUrls(), expected);
}

TEST_F(UrlPolicyTest, AddTypedUrlCutsAnUncheckedTextTo255CharactersAndRefusesACheckedOne)
{
    const std::string typed = "http://" + std::string(300, 'x');
    EXPECT_EQ(AddTypedUrl(typed.c_str(), 1), 0);
    ASSERT_EQ(AddTypedUrl(typed.c_str(), 0), 1);
    EXPECT_EQ(std::string(StockList[0].url), typed.substr(0, 255));
    EXPECT_EQ(NotInStock(typed.substr(0, 255).c_str()), 0);
}

TEST_F(UrlPolicyTest, AddTypedUrlKeepsTheScoreByteItsSlotLastHeld)
{
    AppendStock("http://a/", 3);
    AppendStock("http://b/", 5);
    TakeNextUrl();   // slot 1 last held http://b/ with 5
    ASSERT_EQ(AddTypedUrl("http://typed/", 1), 1);
    EXPECT_EQ(StockScores(), (std::vector<int>{5, 5}));
    ASSERT_EQ(AddTypedUrl("http://fresh/", 0), 1);
    EXPECT_EQ(StockList[2].score, 0);
}

TEST_F(UrlPolicyTest, AddTypedUrlRefusesAFullStockList)
{
    for (int i = 0; i < 9998; ++i)
        AppendStock(("http://e/" + std::to_string(i)).c_str(), 1);
    EXPECT_EQ(AddTypedUrl("http://last/", 0), 1);
    ASSERT_EQ(StockCount.load(), 9999);
    AppendStock("http://uncounted/", 2);
    EXPECT_EQ(AddTypedUrl("http://over/", 0), 0);
    EXPECT_EQ(AddTypedUrl("http://over/", 1), 0);
    EXPECT_EQ(StockCount.load(), 9999);
    EXPECT_STREQ(StockList[9998].url, "http://last/");
    EXPECT_STREQ(StockList[9999].url, "http://uncounted/");
}

}  // namespace
