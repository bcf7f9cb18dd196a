// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/PageFetch.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/SearchLoop.h"
#include "platform/HttpClient.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StartedProgramFixture.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"
#include "support/TestCertificate.h"
#include "support/TrickleServer.h"

namespace {

using std::chrono::milliseconds;

const char stopped[] = "停止しました。";
const char allDone[] = "URLを全て処理しました。";

class SearchLoopTest : public StartedProgramFixture {
protected:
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
    for (const char* path : {"/", "/song.mid", "/other.html"})
        for (const std::string& text : Fetched(path))
            expected.push_back(text);
    expected.push_back(allDone);
    EXPECT_EQ(window.TextsSet(IDC_STATUS), expected);
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song," + server.Url("/song.mid") + "\r\n");
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"Song"});
    EXPECT_EQ(window.TextsSet(IDC_FOUND_COUNT), std::vector<std::string>{"1"});
    // The song is downloaded, never queued or fetched as a page.
    EXPECT_EQ(window.TextsSet(IDC_STOCK_COUNT), (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT).size(), 2u);
    EXPECT_EQ(FoundCount.load(), 1);
    EXPECT_EQ(VisitedCount.load(), 2);
    EXPECT_EQ(g_searching.load(), 0);
    EXPECT_EQ(SearchThreadAlive(), 0);
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(SearchLoopTest, AnHttpsLinkIsVisitedAndItsMidiFileSaved)
{
    const TestCertificate certificate;
    FixtureServer secure(&certificate);
    TrustCertificatesForTests(certificate.Pem().c_str());
    secure.AddPage("/songs/index.html", "<a href=\"tune.mid\">Tune</a>");
    secure.AddPage("/songs/tune.mid", FixtureSongBytes(), 200, "audio/midi");
    server.AddPage("/", "<a href=\"" + secure.Url("/songs/index.html") + "\">Songs</a>");

    Search({server.Url("/")});

    EXPECT_EQ(ReadFileBytes(directory.File("0000_tune.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Tune," + secure.Url("/songs/tune.mid") + "\r\n");
    EXPECT_EQ(secure.RequestCount("/songs/tune.mid"), 1);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), allDone);
}

// The links of a page typed as its directory URL, the usual address of a MIDI page,
// resolve inside that directory; a typed URL is stored in its normal form.
TEST_F(SearchLoopTest, ADirectoryPageResolvesItsLinksInsideTheDirectory)
{
    server.AddPage("/midi/", "<a href=\"bgm.mid\">BGM</a> <a href=\"../top.html\">Top</a>");
    server.AddPage("/midi/bgm.mid", FixtureSongBytes(), 200, "audio/midi");
    server.AddPage("/top.html", "top");

    Search({"HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/midi/./#songs"});

    EXPECT_EQ(ReadFileBytes(directory.File("0000_bgm.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,BGM," + server.Url("/midi/bgm.mid") + "\r\n");
    EXPECT_EQ(server.RequestCount("/midi/"), 1);
    EXPECT_EQ(server.RequestCount("/top.html"), 1);
    EXPECT_EQ(server.RequestCount("/bgm.mid"), 0);
}

// A page that moved and says so, in its head or in its Refresh header, leads on to where it
// went, the way the personal sites of the era left their old addresses.
TEST_F(SearchLoopTest, AMovedPageLeadsOnThroughItsRefresh)
{
    server.AddPage("/", "<a href=\"old/\">Old site</a> <a href=\"gone.html\">Gone</a>");
    server.AddPage("/old/", "<html><head><title>Moved</title>"
                            "<meta http-equiv=\"Refresh\" content=\"0; URL=../new/\"></head>"
                            "<body>This site has moved.</body></html>");
    server.AddRefreshPage("/gone.html", "This page has moved.", "5;url=/new/two.html");
    server.AddPage("/new/", "<a href=\"one.mid\">One</a>");
    server.AddPage("/new/two.html", "<a href=\"two.mid\">Two</a>");
    server.AddPage("/new/one.mid", FixtureSongBytes(0x40), 200, "audio/midi");
    server.AddPage("/new/two.mid", FixtureSongBytes(0x41), 200, "audio/midi");

    Search({server.Url("/")});

    std::vector<std::string> found = window.Lines(IDC_FOUND_LIST);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), allDone);
}

// A library whose song links all read "ダウンロード" or "MIDIをダウンロード": each song is
// titled by the name its answer gives it, not by its button.
TEST_F(SearchLoopTest, DownloadButtonsDoNotTitleTheirSongs)
{
    std::string page = "<h1>MIDI</h1>";
    for (int id = 1; id <= 4; ++id) {
        const std::string path = "/dl/" + std::to_string(id);
        page += "<p>No." + std::to_string(id) + " <a href=\"" + path + "\">" +
                (id % 2 ? "ダウンロード" : "MIDIをダウンロード") + "</a>";
        // 真夏のメロディ No.<id>.mid
        server.AddAttachment(path, FixtureSongBytes(static_cast<unsigned char>(0x40 + id)), "audio/midi",
                             "attachment; filename*=UTF-8''%E7%9C%9F%E5%A4%8F%E3%81%AE%E3%83%A1%E3%83%AD%E3%83%87"
                             "%E3%82%A3%20No." + std::to_string(id) + ".mid");
    }
    server.AddPage("/", page);

    Search({server.Url("/")});

    std::vector<std::string> found = window.Lines(IDC_FOUND_LIST);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"真夏のメロディ No.1.mid", "真夏のメロディ No.2.mid",
                                               "真夏のメロディ No.3.mid", "真夏のメロディ No.4.mid"}));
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
    // not the first page again, and the song is never visited as a page.
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/dead.html";
    server.AddPage("/", "<a href=\"one.mid\">One</a> <a href=\"" + dead + "\">Dead</a>");
    server.AddPage("/one.mid", FixtureSongBytes());

    Search({server.Url("/")});

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), dead + "の読み込みに失敗しました。（接続できません）"),
              statuses.end());
    EXPECT_EQ(FoundCount.load(), 1);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,One," + server.Url("/one.mid") + "\r\n");
    EXPECT_EQ(server.RequestCount("/one.mid"), 1);
    EXPECT_EQ(statuses.back(), allDone);
}

TEST_F(SearchLoopTest, AFailedFirstPageEndsTheSearchWithAllProcessed)
{
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/";
    Search({dead});
    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              (std::vector<std::string>{dead + "の読み込み中です。",
                                        dead + "の読み込みに失敗しました。（接続できません）", allDone}));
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
        server.AddHeldPage("/held.html", "<a href=\"a.html\">A</a> <frame src=\"f1.html\">",
                           " <frame src=\"f2.html\">");
        AddUrls({server.Url("/held.html"), server.Url("/later.html")});
        StartStopSearch();
        ASSERT_TRUE(window.WaitFor([&] {
            return window.GetText(IDC_STATUS) == server.Url("/held.html") + "を読み込みました。";
        }));
        StartStopSearch();   // the stop request, with later.html still in the stock list
    }
};

// The page's rest is never sent: the stop itself ends the transfer, which counts as failed,
// and the page waits at the head of the stock list again, unvisited.
TEST_F(StopDuringFetchTest, ThePageInHandFailsAndGoesBackToTheStockList)
{
    EXPECT_EQ(g_searching.load(), 0);
    WaitForSearchThread();

    const std::string held = server.Url("/held.html");
    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              (std::vector<std::string>{held + "の読み込み中です。", held + "を読み込みました。",
                                        held + "の読み込みに失敗しました。", stopped}));
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{held, server.Url("/later.html")}));
    EXPECT_EQ(window.TextsSet(IDC_STOCK_COUNT).back(), "2");
    EXPECT_EQ(VisitedCount.load(), 0);
    EXPECT_EQ(PageLength, 0u);
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
    EXPECT_EQ(server.RequestCount("/held.html"), 1);
}

TEST_F(StopDuringFetchTest, AStartRightAfterTheStopWaitsForThePassAndFetchesAgain)
{
    StartStopSearch();   // g_searching is 0: a new start, which waits for the old thread
    const std::string opened = server.Url("/held.html") + "を読み込みました。";
    ASSERT_TRUE(window.WaitFor([&] {
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        return std::count(statuses.begin(), statuses.end(), opened) == 2;
    }));
    server.ReleaseHeld();
    WaitForSearchThread();

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    const auto firstEnd = std::find(statuses.begin(), statuses.end(), stopped);
    ASSERT_NE(firstEnd, statuses.end());
    const auto secondStart =
        std::find(firstEnd, statuses.end(), server.Url("/held.html") + "の読み込み中です。");
    ASSERT_NE(secondStart, statuses.end());
    EXPECT_EQ(*(secondStart + 1), server.Url("/held.html") + "を読み込みました。");
    EXPECT_EQ(statuses.back(), allDone);
    EXPECT_EQ(server.RequestCount("/held.html"), 2);
    // Taken once, by the second search; the first may have fetched it ahead and dropped it.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), server.Url("/later.html") + "の読み込み中です。"), 1);
    EXPECT_GE(server.RequestCount("/later.html"), 1);
}

// A stop during a download: the file in hand is neither saved nor catalogued, no later MIDI
// link of the page is taken, and every link to a page is still offered; the page waits at
// the head of the stock list again, unvisited, for its songs.
TEST_F(SearchLoopTest, AStopDuringADownloadSavesNothingAndFetchesNoMoreFiles)
{
    TrickleServer slow(TrickleResponse(std::string("MThd\0\0\0\6", 8) + std::string(50000, 'm')), 200,
                       0, milliseconds(100));
    ReadRobotsTxt(false);   // the trickling server would hold the question for its robots.txt
    const std::string slowSong = slow.Url("/slow.mid");
    server.AddPage("/", "<a href=\"" + slowSong + "\">Slow</a> <a href=\"b.mid\">B</a> "
                        "<a href=\"c.html\">C</a> <frame src=\"f.html\">");
    server.AddPage("/b.mid", FixtureSongBytes());
    AddUrls({server.Url("/"), server.Url("/later.html")});
    StartStopSearch();
    ASSERT_TRUE(window.WaitFor([&] {
        return window.GetText(IDC_STATUS) == slowSong + "を読み込みました。";
    }));

    StartStopSearch();
    WaitForSearchThread();

    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), stopped);
    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    EXPECT_EQ(statuses[statuses.size() - 2], slowSong + "の読み込みに失敗しました。");
    // b.mid may have been downloading beside the slow song, but its turn never came.
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                            [&](const std::string& status) { return status.find("b.mid") != std::string::npos; }),
              0);
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_TRUE(window.TextsSet(IDC_FOUND_COUNT).empty());
    EXPECT_NE(access(directory.File("DownloadList.txt").c_str(), F_OK), 0);
    EXPECT_NE(access(directory.File("0000_slow.mid").c_str(), F_OK), 0);
    std::vector<std::string> stock = StockUrls();
    ASSERT_FALSE(stock.empty());
    EXPECT_EQ(stock.front(), server.Url("/"));
    std::vector<std::string> offered = {server.Url("/c.html"), server.Url("/f.html"),
                                        server.Url("/later.html")};
    stock.erase(stock.begin());
    std::sort(stock.begin(), stock.end());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(stock, offered);
    EXPECT_EQ(VisitedCount.load(), 0);
}

// Serial, as it measures time: the stop ends a transfer that the server would otherwise
// hold for minutes. The exact latency is a benchmark figure; here it only has to be prompt.
class SearchStopTiming : public SearchLoopTest {};

TEST_F(SearchStopTiming, AStopDuringAFetchFromAHostileServerIsPrompt)
{
    const std::string body = "<a href=\"x.html\">X</a>" + std::string(5000, ' ');
    const std::string page = TrickleResponse(body);
    const struct {
        const char* name;
        size_t burst;
        size_t chunk;
    } servers[] = {
        {"silent", 0, 0},
        {"trickling its body at 3 bytes a second", page.size() - body.size(), 1},
    };
    ReadRobotsTxt(false);   // the page's own GET is the one a hostile server holds
    for (const auto& hostile : servers) {
        SCOPED_TRACE(hostile.name);
        TrickleServer trickle(page, hostile.burst, hostile.chunk, milliseconds(333));
        AddUrls({trickle.Url("/page.html"), server.Url("/later.html")});
        StartStopSearch();
        ASSERT_TRUE(trickle.WaitForConnection());
        std::this_thread::sleep_for(milliseconds(500));

        const auto stop = std::chrono::steady_clock::now();
        StartStopSearch();
        ASSERT_TRUE(window.WaitFor([&] { return window.GetText(IDC_STATUS) == stopped; },
                                   milliseconds(1500)));
        EXPECT_LT(std::chrono::steady_clock::now() - stop, milliseconds(1500));
        WaitForSearchThread();
        EXPECT_EQ(StockUrls(),
                  (std::vector<std::string>{trickle.Url("/page.html"), server.Url("/later.html")}));
        EXPECT_EQ(VisitedCount.load(), 0);
        ResetCrawlLists();
    }
}

}  // namespace
