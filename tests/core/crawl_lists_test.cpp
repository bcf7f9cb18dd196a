// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crawler/CrawlLists.h"
#include "crawler/UrlPolicy.h"
#include "crawler/urls/UrlResolve.h"
#include "support/RecordingWindow.h"

namespace {

std::string Url(int i)
{
    return "http://host/page" + std::to_string(i) + ".html";
}

void Visit(const std::string& url)
{
    std::strcpy(CurrentUrl, url.c_str());
    AddVisited();
}

int LinearNotInStock(const char* url)
{
    for (int i = 0; i < StockCount.load(); ++i)
        if (std::strcmp(StockList[i].url, url) == 0)
            return 0;
    return 1;
}

class CrawlListsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCrawlLists(); }
    void TearDown() override { ResetCrawlLists(); }
};

TEST_F(CrawlListsTest, TakeNextUrlMovesTheHeadOutAndShiftsTheRestWithTheirScores)
{
    AppendStock("http://a/", 1);
    AppendStock("http://b/", 5);
    AppendStock("http://c/", 3);

    TakeNextUrl();
    EXPECT_STREQ(CurrentUrl, "http://a/");
    ASSERT_EQ(StockCount.load(), 2);
    EXPECT_STREQ(StockList[0].url, "http://b/");
    EXPECT_EQ(StockList[0].score, 5);
    EXPECT_STREQ(StockList[1].url, "http://c/");
    EXPECT_EQ(StockList[1].score, 3);
    EXPECT_EQ(NotInStock("http://a/"), 1);
    EXPECT_EQ(NotInStock("http://b/"), 0);

    TakeNextUrl();
    TakeNextUrl();
    EXPECT_STREQ(CurrentUrl, "http://c/");
    EXPECT_EQ(StockCount.load(), 0);
    EXPECT_EQ(NotInStock("http://c/"), 1);
}

TEST_F(CrawlListsTest, MembershipIsExactByteForByte)
{
    EXPECT_EQ(NotInStock("http://host/dir/"), 1);
    EXPECT_EQ(NotVisited("http://host/dir/"), 1);
    AppendStock("http://host/dir/", 2);
    Visit("http://host/page.html");
    const struct {
        const char* url;
        int notInStock;
        int notVisited;
    } cases[] = {
        {"http://host/dir/", 0, 1},
        {"http://host/dir", 1, 1},
        {"http://host/Dir/", 1, 1},
        {"http://host/page.html", 1, 0},
        {"http://host/page.html/", 1, 1},
        {"http://host/page.htmL", 1, 1},
        {"", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotInStock(c.url), c.notInStock) << c.url;
        EXPECT_EQ(NotVisited(c.url), c.notVisited) << c.url;
        EXPECT_EQ(NotListed(c.url), c.notInStock && c.notVisited ? 1 : 0) << c.url;
    }
}

TEST_F(CrawlListsTest, DuplicateEntriesStayListedUntilTheLastIsTaken)
{
    ASSERT_EQ(AddTypedUrl("http://dup/", 0), 1);
    ASSERT_EQ(AddTypedUrl("http://dup/", 0), 1);
    ASSERT_EQ(StockCount.load(), 2);
    TakeNextUrl();
    EXPECT_EQ(NotInStock("http://dup/"), 0);
    TakeNextUrl();
    EXPECT_EQ(NotInStock("http://dup/"), 1);
}

TEST_F(CrawlListsTest, TheStockListCountsAtMost9999Entries)
{
    for (int adds : {9998, 9999, 10000, 10001}) {
        ResetCrawlLists();
        for (int i = 0; i < adds; ++i)
            AppendStock(Url(i).c_str(), static_cast<signed char>(i % 6));
        const int counted = adds < 9999 ? adds : 9999;
        ASSERT_EQ(StockCount.load(), counted) << adds;
        EXPECT_STREQ(StockList[counted - 1].url, Url(counted - 1).c_str());
        EXPECT_EQ(NotInStock(Url(counted - 1).c_str()), 0) << adds;
        if (adds > 9999) {
            // The last add sits uncounted in the last slot, replacing any earlier one.
            EXPECT_STREQ(StockList[9999].url, Url(adds - 1).c_str());
            EXPECT_EQ(StockList[9999].score, (adds - 1) % 6);
            EXPECT_EQ(NotInStock(Url(adds - 1).c_str()), 1) << adds;
        }
    }
}

TEST_F(CrawlListsTest, AnUncountedEntryIsNeverTaken)
{
    for (int i = 0; i < 10000; ++i)
        AppendStock(Url(i).c_str(), 0);
    TakeNextUrl();
    ASSERT_EQ(StockCount.load(), 9998);
    EXPECT_STREQ(StockList[9997].url, Url(9998).c_str());
    AppendStock("http://late/", 4);
    ASSERT_EQ(StockCount.load(), 9999);
    EXPECT_STREQ(StockList[9998].url, "http://late/");
    EXPECT_EQ(NotInStock("http://late/"), 0);
    EXPECT_EQ(NotInStock(Url(9999).c_str()), 1);
    for (int i = 0; i < 9999; ++i)
        TakeNextUrl();
    EXPECT_STREQ(CurrentUrl, "http://late/");
    EXPECT_EQ(StockCount.load(), 0);
}

// The visited set holds a million visits and more; the visited list keeps the latest of
// them, dropping its older half when it is full.
TEST_F(CrawlListsTest, AVisitIsNeverForgottenHoweverManyFollow)
{
    constexpr int Visits = 1000100;
    for (int i = 0; i < Visits; ++i)
        Visit(Url(i));
    int forgotten = 0;
    for (int i = 0; i < Visits; ++i)
        forgotten += NotVisited(Url(i).c_str());
    EXPECT_EQ(forgotten, 0);
    EXPECT_EQ(NotVisited(Url(Visits).c_str()), 1);
    EXPECT_EQ(NotListed(Url(0).c_str()), 0);

    const int kept = VisitedCount.load();
    EXPECT_GE(kept, ListCap / 2);
    EXPECT_LE(kept, ListCap);
    for (int i = 0; i < kept; ++i)
        ASSERT_STREQ(VisitedList[i], Url(Visits - kept + i).c_str());
    EXPECT_EQ(VisitedHashes().size(), static_cast<size_t>(Visits));

    ResetCrawlLists();
    EXPECT_EQ(NotVisited(Url(0).c_str()), 1);
    EXPECT_TRUE(VisitedHashes().empty());
}

// An entry keeps the link as written beside its key, for the GET, through a take and a
// return; a key that is the link itself keeps nothing more.
TEST_F(CrawlListsTest, AnEntryKeepsItsRequestBesideItsKey)
{
    AppendStock("http://h/p", 2, "http://h/p?sid=0123456789abcdef");
    AppendStock("http://h/q", 3, "http://h/q");
    EXPECT_EQ(StockList[1].request, nullptr);
    TakeNextUrl();
    EXPECT_STREQ(CurrentUrl, "http://h/p");
    EXPECT_STREQ(CurrentRequest, "http://h/p?sid=0123456789abcdef");
    AddVisited();
    ReturnCurrentUrl();
    ASSERT_STREQ(StockList[0].url, "http://h/p");
    EXPECT_STREQ(StockList[0].request, "http://h/p?sid=0123456789abcdef");
    TakeNextUrl();
    TakeNextUrl();
    EXPECT_STREQ(CurrentRequest, "http://h/q");
}

// A pass given back takes out of the visited set only the visit it made itself.
TEST_F(CrawlListsTest, AReturnedUrlIsUnvisitedUnlessItWasVisitedBefore)
{
    Visit("http://a/");
    Visit("http://b/");
    ReturnCurrentUrl();
    EXPECT_EQ(NotVisited("http://b/"), 1);
    EXPECT_EQ(NotVisited("http://a/"), 0);

    TakeNextUrl();
    Visit("http://a/");   // visited twice: given back, it stays visited
    ReturnCurrentUrl();
    EXPECT_EQ(NotVisited("http://a/"), 0);
    EXPECT_EQ(NotInStock("http://a/"), 0);
}

// The index beside the stock list must answer exactly as a scan of its counted slots
// would, and the visited set as a record of every visit, through takes, duplicates,
// sorting, the cap and the visited list's dropping of its older half.
TEST_F(CrawlListsTest, MembershipAgreesWithALinearScanThroughEveryChange)
{
    std::mt19937 random(7);
    auto someUrl = [&] { return Url(static_cast<int>(random() % 30000)); };
    std::set<std::string> visited;
    for (int step = 0; step < 60000; ++step) {
        const int action = static_cast<int>(random() % 100);
        if (action < 45)
            AppendStock(someUrl().c_str(), static_cast<signed char>(random() % 6));
        else if (action < 55)
            AddTypedUrl(someUrl().c_str(), 0);
        else if (action < 70 && StockCount.load() > 0)
            TakeNextUrl();
        else if (action < 98)
            Visit(*visited.insert(someUrl()).first);
        else
            SortStock();
        if (step % 50 == 0)
            for (int probe = 0; probe < 20; ++probe) {
                const std::string url = someUrl();
                ASSERT_EQ(NotInStock(url.c_str()), LinearNotInStock(url.c_str())) << step;
                ASSERT_EQ(NotVisited(url.c_str()), visited.count(url) ? 0 : 1) << step;
            }
    }
    EXPECT_EQ(StockCount.load(), 9999);   // the mix drives the stock list to its cap
}

TEST_F(CrawlListsTest, RefreshListsShowsTheFirst200EntriesAndTheCount)
{
    RecordingWindow window;
    for (int i = 0; i < 250; ++i)
        AppendStock(Url(i).c_str(), 0);
    RefreshLists();
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i)
        expected.push_back(Url(i));
    EXPECT_EQ(window.Lines(IDC_STOCK_LIST), expected);
    EXPECT_EQ(window.GetText(IDC_STOCK_COUNT), "250");
    const auto calls = window.Calls();   // the list box changes once, not once a line
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.front().kind, "ReplaceList");
    EXPECT_EQ(calls.back().kind, "SetText");

    while (StockCount.load() > 0)
        TakeNextUrl();
    RefreshLists();
    EXPECT_TRUE(window.Lines(IDC_STOCK_LIST).empty());
    EXPECT_EQ(window.GetText(IDC_STOCK_COUNT), "0");
}

// A window whose thread, while it serves a list refresh, runs Add URL against the lists, as
// the window's thread does when the user presses Add URL during a refresh from the search.
class AddingWindow : public RecordingWindow {
public:
    void ReplaceList(int control, std::vector<std::string> lines) override
    {
        RecordingWindow::ReplaceList(control, std::move(lines));
        if (added_.valid())
            return;
        added_ = std::async(std::launch::async, [] { return AddTypedUrl("http://typed/", 1); });
        servedWhileRefreshing_ =
            added_.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
    std::future<int> added_;
    bool servedWhileRefreshing_ = false;
};

TEST_F(CrawlListsTest, RefreshListsHoldsNoLockWhileItWritesToTheWindow)
{
    AddingWindow window;
    AppendStock("http://a/", 0);
    RefreshLists();
    EXPECT_TRUE(window.servedWhileRefreshing_);
    EXPECT_EQ(window.added_.get(), 1);
    EXPECT_EQ(StockCount.load(), 2);
}

TEST_F(CrawlListsTest, AddUrlFromAnotherThreadKeepsTheListsWhole)
{
    RecordingWindow window;
    constexpr int Typed = 3000;
    std::atomic<bool> typing{true};
    std::vector<int> appended(Typed, 0);
    std::thread userInterface([&] {
        for (int i = 0; i < Typed; ++i) {
            appended[i] = AddTypedUrl(("http://typed/" + std::to_string(i)).c_str(), i % 2);
            if (i % 100 == 0)
                RefreshLists();
        }
        typing = false;
    });

    // The search: take, visit, offer links, sort, refresh, as its passes do.
    std::multiset<std::string> taken;
    std::strcpy(BaseDirectory, "http://crawl/");
    int page = 0;
    while (typing || StockCount.load() > 0) {
        if (StockCount.load() > 0) {
            TakeNextUrl();
            taken.insert(CurrentUrl);
            AddVisited();
        }
        if (page < 2000)
            for (int link = 0; link < 2; ++link)
                AddStock(("http://other/" + std::to_string(page) + "/" + std::to_string(link))
                             .c_str());
        ++page;
        SortStock();
        RefreshLists();
    }
    userInterface.join();

    // Every appended URL was taken exactly once, and nothing else was.
    std::multiset<std::string> expected;
    for (int i = 0; i < Typed; ++i)
        if (appended[i])
            expected.insert("http://typed/" + std::to_string(i));
    for (int p = 0; p < 2000; ++p)
        for (int link = 0; link < 2; ++link)
            expected.insert("http://other/" + std::to_string(p) + "/" + std::to_string(link));
    EXPECT_EQ(taken, expected);
    // Each typed URL is new and the list never fills, so none may be refused.
    for (int i = 0; i < Typed; ++i)
        EXPECT_EQ(appended[i], 1) << i;
    EXPECT_EQ(NotInStock("http://typed/0"), 1);
    EXPECT_EQ(NotVisited("http://typed/0"), 0);
}

}  // namespace
