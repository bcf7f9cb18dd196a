#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StartedProgramFixture.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"

namespace {

const char stopped[] = "停止しました。";
const char allDone[] = "URLを全て処理しました。";

class SearchLoopTest : public StartedProgramFixture {
protected:
    void AddUrls(const std::vector<std::string>& urls)
    {
        for (const std::string& url : urls) {
            window.SetText(IDC_URL_EDIT, url);
            AddUrlFromEdit();
        }
    }

    void Search(const std::vector<std::string>& urls)
    {
        AddUrls(urls);
        StartStopSearch();
        WaitForSearchThread();
    }

    std::vector<std::string> Fetched(const std::string& path)
    {
        const std::string url = server.Url(path);
        return {url + "の読み込み中です。", url + "を読み込みました。"};
    }

    void AddSongSite()
    {
        server.AddPage("/", "<html><a href=\"song.mid\">Song</a> <a href=\"other.html\">Other</a>"
                            "</html>");
        server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
        server.AddPage("/other.html", "<a href=\"/\">Home</a>");
    }
};

TEST_F(SearchLoopTest, TheRoadOfOnePage)
{
    AddSongSite();

    Search({server.Url("/")});

    std::vector<std::string> expected;
    for (const char* path : {"/", "/song.mid", "/song.mid", "/other.html"})
        for (const std::string& text : Fetched(path))
            expected.push_back(text);
    expected.push_back(allDone);
    EXPECT_EQ(window.TextsSet(IDC_STATUS), expected);
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song," + server.Url("/song.mid") + "\r\n");
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"Song"});
    EXPECT_EQ(window.TextsSet(IDC_FOUND_COUNT), std::vector<std::string>{"1"});
    EXPECT_EQ(window.TextsSet(IDC_STOCK_COUNT), (std::vector<std::string>{"1", "2", "1", "0"}));
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT).size(), 3u);
    EXPECT_EQ(FoundCount.load(), 1);
    EXPECT_EQ(VisitedCount.load(), 3);
    EXPECT_EQ(g_searching.load(), 0);
    EXPECT_EQ(SearchThreadAlive(), 0);
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(SearchLoopTest, ASecondRunAppendsToTheCatalogueAndNumbersFromZero)
{
    AddSongSite();
    Search({server.Url("/")});
    StartUpProgram();
    Search({server.Url("/")});

    const std::string line = "0000,Song," + server.Url("/song.mid") + "\r\n";
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), line + line);
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    EXPECT_EQ(server.RequestCount("/song.mid"), 4);
}

TEST_F(SearchLoopTest, AnErrorPageIsScannedLikeAnyPage)
{
    server.AddPage("/gone.html", "<a href=\"next.html\">gone</a>", 404);
    Search({server.Url("/gone.html")});
    EXPECT_EQ(server.RequestCount("/next.html"), 1);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), allDone);
}

TEST_F(SearchLoopTest, AFailedFetchScansNothing)
{
    // The first page's MIDI link is downloaded once: the failed page after it is empty,
    // not the first page again.
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/dead.html";
    server.AddPage("/", "<a href=\"one.mid\">One</a> <a href=\"" + dead + "\">Dead</a>");
    server.AddPage("/one.mid", FixtureSongBytes());

    Search({server.Url("/")});

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), dead + "の読み込みに失敗しました。"),
              statuses.end());
    EXPECT_EQ(FoundCount.load(), 1);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,One," + server.Url("/one.mid") + "\r\n");
    EXPECT_EQ(server.RequestCount("/one.mid"), 2);   // the download, then the visit as a page
    EXPECT_EQ(statuses.back(), allDone);
}

TEST_F(SearchLoopTest, AFailedFirstPageEndsTheSearchWithAllProcessed)
{
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/";
    Search({dead});
    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              (std::vector<std::string>{dead + "の読み込み中です。",
                                        dead + "の読み込みに失敗しました。", allDone}));
    EXPECT_EQ(PageLength, 0u);
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
}

TEST_F(SearchLoopTest, AThreadStartedWhileStoppedDoesNoPass)
{
    AddUrls({server.Url("/")});
    g_searching.store(0);

    EXPECT_EQ(SearchThreadProc(nullptr), 0u);

    EXPECT_EQ(window.TextsSet(IDC_STATUS), std::vector<std::string>{stopped});
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(StockCount.load(), 1);
}

class StopDuringFetchTest : public SearchLoopTest {
protected:
    void SetUp() override
    {
        SearchLoopTest::SetUp();
        server.AddHeldPage("/held.html",
                           "<a href=\"a.html\">A</a> <a href=\"b.html\">B</a> "
                           "<frame src=\"f1.html\">",
                           " <frame src=\"f2.html\">");
        AddUrls({server.Url("/held.html"), server.Url("/later.html")});
        StartStopSearch();
        ASSERT_TRUE(server.WaitForRequest("/held.html"));
        ASSERT_TRUE(window.WaitFor([&] {
            return window.GetText(IDC_STATUS) == server.Url("/held.html") + "を読み込みました。";
        }));
        StartStopSearch();   // the stop request, with later.html still in the stock list
    }
};

TEST_F(StopDuringFetchTest, ThePassFinishesWithTheFirstAnchorAndEveryFrame)
{
    EXPECT_EQ(g_searching.load(), 0);
    EXPECT_EQ(SearchThreadAlive(), 1);
    server.ReleaseHeld();
    WaitForSearchThread();

    EXPECT_EQ(StockUrls(), (std::vector<std::string>{server.Url("/later.html"),
                                                     server.Url("/a.html"),
                                                     server.Url("/f1.html"),
                                                     server.Url("/f2.html")}));
    EXPECT_EQ(window.TextsSet(IDC_STOCK_COUNT).back(), "4");
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), stopped);
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT).size(), PageLength);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(StopDuringFetchTest, AStartWhileThePassFinishesWaitsForIt)
{
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.ReleaseHeld();
    });
    StartStopSearch();   // g_searching is 0: a new start, which waits for the old thread
    releaser.join();
    WaitForSearchThread();

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    const auto firstEnd = std::find(statuses.begin(), statuses.end(), stopped);
    const auto secondStart =
        std::find(statuses.begin(), statuses.end(), server.Url("/later.html") + "の読み込み中です。");
    ASSERT_NE(firstEnd, statuses.end());
    ASSERT_NE(secondStart, statuses.end());
    EXPECT_LT(firstEnd - statuses.begin(), secondStart - statuses.begin());
    EXPECT_EQ(statuses.back(), allDone);
    EXPECT_EQ(server.RequestCount("/held.html"), 1);
    EXPECT_EQ(server.RequestCount("/f2.html"), 1);
}

}  // namespace
