// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StartedProgramFixture.h"
#include "support/TempDirectory.h"

namespace {

const char listEmpty[] = "URLのリストが空です。URLを追加してください。";
const char cannotAdd[] = "追加できないURLです。";

class SearchCommandsTest : public StartedProgramFixture {
protected:
    void Type(const std::string& text)
    {
        window.SetText(IDC_URL_EDIT, text);
        AddUrlFromEdit();
    }
};

TEST_F(SearchCommandsTest, StartWithAnEmptyStockListIsError105)
{
    StartStopSearch();
    EXPECT_EQ(window.Messages(), std::vector<std::string>{listEmpty});
    EXPECT_EQ(g_searching.load(), 0);
    EXPECT_EQ(SearchThreadAlive(), 0);
}

TEST_F(SearchCommandsTest, AddUrlAppendsClearsAndRefreshes)
{
    Type("http://host/a.html");
    EXPECT_EQ(window.GetText(IDC_URL_EDIT), "");
    EXPECT_EQ(window.Lines(IDC_STOCK_LIST), std::vector<std::string>{"http://host/a.html"});
    EXPECT_EQ(window.GetText(IDC_STOCK_COUNT), "1");
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(SearchCommandsTest, ACheckedAddRefusesAndKeepsTheText)
{
    Type("http://host/a.html");
    for (const char* refused : {"http://", "", "http://host/a.html", "http://host/p.jpg"}) {
        Type(refused);
        EXPECT_EQ(window.GetText(IDC_URL_EDIT), refused);
    }
    EXPECT_EQ(window.Messages(), std::vector<std::string>(4, cannotAdd));
    EXPECT_EQ(StockCount.load(), 1);
}

TEST_F(SearchCommandsTest, AnUncheckedAddTakesAnyTextCutTo255Bytes)
{
    window.SetChecked(IDC_CHECK_URL, false);
    Type("");
    Type("http://host/a.html");
    Type("http://host/a.html");
    Type(std::string(300, 'x'));
    ASSERT_EQ(StockCount.load(), 4);
    EXPECT_STREQ(StockList[0].url, "");
    EXPECT_STREQ(StockList[2].url, "http://host/a.html");
    EXPECT_EQ(std::string(StockList[3].url), std::string(255, 'x'));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(SearchCommandsTest, StartDuringASearchWithAnEmptyStockListStopsIt)
{
    server.AddHeldPage("/held.html", "<a href=\"next.html\">", "</a>");
    Type(server.Url("/held.html"));
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/held.html"));

    StartStopSearch();   // the only URL is in hand, so the stock list is empty

    EXPECT_TRUE(window.Messages().empty());
    EXPECT_EQ(g_searching.load(), 0);
    server.ReleaseHeld();
    WaitForSearchThread();
    EXPECT_EQ(server.RequestCount("/next.html"), 0);
}

TEST_F(SearchCommandsTest, QuitIsRefusedOnlyWhileSearching)
{
    EXPECT_EQ(QuitRefused(), 0);
    EXPECT_TRUE(window.Messages().empty());
    g_searching.store(1);
    EXPECT_EQ(QuitRefused(), 1);
    EXPECT_EQ(window.Messages(), std::vector<std::string>{"検索中は終了できません。"});
    g_searching.store(0);
}

TEST_F(SearchCommandsTest, EndWorkersEndsASearchWaitingOnASilentServer)
{
    server.AddSilentRoute("/silent.html");
    Type(server.Url("/silent.html"));
    Type(server.Url("/never.html"));
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/silent.html"));

    auto ending = std::async(std::launch::async, [] { EndWorkers(); });

    ASSERT_EQ(ending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(SearchThreadAlive(), 0);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), "停止しました。");
    // Fetched ahead perhaps, never taken: it waits in the stock list for the next search.
    EXPECT_EQ(NotInStock(server.Url("/never.html").c_str()), 0);
    for (const std::string& status : window.TextsSet(IDC_STATUS))
        EXPECT_EQ(status.find("/never.html"), std::string::npos) << status;
}

}  // namespace
