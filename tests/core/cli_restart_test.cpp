// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli search run again in the same directory: the found list printed back from
// the catalogue, numbers that go on, and --resume taking back the search file's lists.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "crawler/SearchFile.h"
#include "support/ArchiveBytes.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"
#include "support/TrickleServer.h"

namespace {

const char refused[] = "message: 追加できないURLです。";

std::vector<std::string> FirstLines(const CliProcess& cli, std::size_t count)
{
    std::vector<std::string> lines = cli.Lines();
    lines.resize(std::min(count, lines.size()));
    return lines;
}

SearchSnapshot SavedSearch(const TempDirectory& directory)
{
    const std::string bytes = ReadFileBytes(directory.File(SearchFileName));
    SearchSnapshot snapshot;
    EXPECT_TRUE(ParseSearchFile(bytes.data(), bytes.size(), &snapshot));
    return snapshot;
}

class CliRestartTest : public ::testing::Test {
protected:
    TempDirectory directory;
    FixtureServer server;
};

// Both sites hold a song.mid, so numbering again from 0000 would overwrite the first.
TEST_F(CliRestartTest, ASecondRunPrintsTheFoundListFirstAndNumbersOnWithoutOverwriting)
{
    const std::string songB = FixtureSongBytes() + "another song";
    server.AddPage("/a/index.html", "<a href=\"song.mid\">Song A</a>");
    server.AddPage("/a/song.mid", FixtureSongBytes(), 200, "audio/midi");
    server.AddPage("/b/index.html", "<a href=\"song.mid\">Song B</a>");
    server.AddPage("/b/song.mid", songB, 200, "audio/midi");
    {
        CliProcess first({"search", server.Url("/a/index.html")});
        ASSERT_EQ(first.Finish(), 0) << first.Errors();
    }

    CliProcess second({"search", server.Url("/b/index.html")});
    ASSERT_EQ(second.Finish(), 0) << second.Errors();

    EXPECT_EQ(FirstLines(second, 3),
              (std::vector<std::string>{"found: Song A", "found-count: 1", "stock-count: 1"}));
    const std::vector<std::string> lines = second.Lines();
    const auto found = std::find(lines.begin(), lines.end(), "found: Song B");
    ASSERT_NE(found, lines.end());
    EXPECT_EQ(*(found + 1), "found-count: 2");
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("0001_song.mid")), songB);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song A," + server.Url("/a/song.mid") + "\r\n0001,Song B," +
                  server.Url("/b/song.mid") + "\r\n");
}

TEST_F(CliRestartTest, ResumeTakesBackTheStockAndTheVisitedPages)
{
    server.AddPage("/", "<a href=\"one.html\">1</a> <a href=\"two.html\">2</a>");
    server.AddPage("/one.html", "one");
    server.AddPage("/two.html", "two");
    {
        CliProcess first({"search", "--max-passes", "1", server.Url("/")});
        ASSERT_EQ(first.Finish(), 0) << first.Errors();
    }

    CliProcess resumed({"search", "--resume"});
    ASSERT_EQ(resumed.Finish(), 0) << resumed.Errors();
    EXPECT_EQ(FirstLines(resumed, 2), (std::vector<std::string>{
                                          "stock-count: 2",
                                          "status: " + server.Url("/one.html") + "の読み込み中です。"}));
    EXPECT_EQ(resumed.FinalStatus(), "status: URLを全て処理しました。");

    // The finished search was saved too: its pages are visited, so none is added again.
    CliProcess again({"search", "--resume", server.Url("/"), server.Url("/two.html")});
    EXPECT_EQ(again.Finish(), 1);
    EXPECT_EQ(again.SearchLines(), (std::vector<std::string>{
                                 "stock-count: 0", refused, refused,
                                 "message: URLのリストが空です。URLを追加してください。"}));
    for (const char* path : {"/", "/one.html", "/two.html"})
        EXPECT_EQ(server.RequestCount(path), 1) << path;
}

TEST_F(CliRestartTest, WithoutASearchFileOrWithoutResumeNothingIsRestored)
{
    server.AddPage("/", "<a href=\"one.html\">1</a>");
    CliProcess nothing({"search", "--resume"});
    EXPECT_EQ(nothing.Finish(), 1);
    EXPECT_EQ(nothing.SearchLines(),
              std::vector<std::string>{"message: URLのリストが空です。URLを追加してください。"});

    {
        CliProcess first({"search", "--max-passes", "1", server.Url("/")});
        ASSERT_EQ(first.Finish(), 0) << first.Errors();
    }
    CliProcess fresh({"search", "--max-passes", "1", server.Url("/")});
    ASSERT_EQ(fresh.Finish(), 0) << fresh.Errors();
    EXPECT_EQ(FirstLines(fresh, 1), std::vector<std::string>{"stock-count: 1"});
    EXPECT_EQ(server.RequestCount("/"), 2);
}

TEST_F(CliRestartTest, ADamagedSearchFileIsReportedAndTheGivenUrlsStillSearched)
{
    server.AddPage("/", "home");
    WriteFileText(SearchFileName, "tunehound-search 1 12 0000\nnot a record");
    CliProcess cli({"search", "--resume", server.Url("/")});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
    EXPECT_EQ(FirstLines(cli, 2), (std::vector<std::string>{"status: 前回の探索リストを読めませんでした。",
                                                           "stock-count: 1"}));
    EXPECT_EQ(server.RequestCount("/"), 1);
}

// Killed mid-search, the file holds the lists as of its last save, every 100 pages; a
// resumed search goes on from there and visits none of the pages saved as visited again.
TEST_F(CliRestartTest, AfterKillNineTheLastSaveIsResumed)
{
    constexpr int Pages = 260;
    for (int page = 0; page < Pages; ++page)
        server.AddPage("/p" + std::to_string(page) + ".html",
                       "<a href=\"p" + std::to_string(page + 1) + ".html\">next</a>");
    {
        CliProcess killed({"search", server.Url("/p0.html")});
        ASSERT_TRUE(killed.Started());
        for (int wait = 0; wait < 2000 && server.Requests().size() < 150; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        killed.Kill();
        EXPECT_EQ(killed.Finish(), 128 + 9);
    }
    // A request sent just before the kill may reach the server's log a moment after it.
    for (std::size_t logged = 0; logged != server.Requests().size();) {
        logged = server.Requests().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const std::size_t fetched = server.Requests().size() - server.RequestCount("/robots.txt");
    ASSERT_LT(fetched, static_cast<std::size_t>(Pages)) << "the search ended before the kill";

    const SearchSnapshot saved = SavedSearch(directory);
    const std::size_t visited = saved.visited.size();
    ASSERT_TRUE(visited > 0 && visited % 100 == 0 && visited <= fetched) << visited;
    for (std::size_t page = 0; page < visited; ++page)
        ASSERT_EQ(saved.visited[page], server.Url("/p" + std::to_string(page) + ".html"));
    ASSERT_EQ(saved.stock.size(), 1u);
    EXPECT_EQ(saved.stock[0].url, server.Url("/p" + std::to_string(visited) + ".html"));

    CliProcess resumed({"search", "--resume"});
    ASSERT_EQ(resumed.Finish(), 0) << resumed.Errors();
    EXPECT_EQ(resumed.FinalStatus(), "status: URLを全て処理しました。");
    for (std::size_t page = 0; page < static_cast<std::size_t>(Pages); ++page)
        ASSERT_EQ(server.RequestCount("/p" + std::to_string(page) + ".html"),
                  page < visited ? 1 : page < fetched ? 2 : 1)
            << page;
}

// A stop while a page's songs download, its first one slow, or its archive, loses none of
// them, whichever signal brought it: the page waits in the search file, and the resumed
// search saves every song.
TEST(CliStopAndResumeTest, AStopBeforeAPagesSongsAreJudgedLosesNoneOfThem)
{
    const SmfBytes slowSmf = SmfFile(0, 96, {Join({TextMetaEvent(0x01, 3000), EndOfTrack})});
    const std::string slowSong(slowSmf.begin(), slowSmf.end());
    const std::string slowArchive =
        ZipArchive({{"readme.txt", std::string(3000, 'r')}, {"x.mid", FixtureSongBytes(0x50)},
                    {"y.mid", FixtureSongBytes(0x51)}});
    const struct {
        const char* slowName;
        std::string slowBody;
        int signal;
        std::vector<std::string> saved;
    } cases[] = {
        {"slow.mid", slowSong, SIGTERM, {"0000_slow.mid", "0001_a.mid", "0002_b.mid"}},
        {"slow.zip", slowArchive, SIGHUP, {"0000_x.mid", "0001_y.mid", "0002_a.mid", "0003_b.mid"}},
    };
    for (const auto& site : cases) {
        SCOPED_TRACE(site.slowName);
        TempDirectory directory;
        FixtureServer server;
        // About 3 s for the slow body: 100 bytes every 100 ms after the headers.
        const std::string response = TrickleResponse(site.slowBody);
        TrickleServer slow(response, response.size() - site.slowBody.size(), 100, std::chrono::milliseconds(100));
        const std::string slowUrl = slow.Url(std::string("/") + site.slowName);
        server.AddPage("/", "<a href=\"" + slowUrl + "\">Slow</a> <a href=\"a.mid\">A</a> <a href=\"b.mid\">B</a>");
        server.AddPage("/a.mid", FixtureSongBytes(0x40), 200, "audio/midi");
        server.AddPage("/b.mid", FixtureSongBytes(0x41), 200, "audio/midi");
        {
            CliProcess stopped({"search", "--no-robots", server.Url("/")});
            ASSERT_TRUE(stopped.WaitForOutput("status: " + slowUrl + "を読み込みました。", std::chrono::seconds(20)));
            stopped.Signal(site.signal);
            EXPECT_EQ(stopped.Finish(), 0) << stopped.Errors();
            EXPECT_EQ(stopped.FinalStatus(), "status: 停止しました。");
            EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{SearchFileName});
        }
        const SearchSnapshot saved = SavedSearch(directory);
        ASSERT_EQ(saved.stock.size(), 1u);
        EXPECT_EQ(saved.stock[0].url, server.Url("/"));
        EXPECT_TRUE(saved.visited.empty());

        CliProcess resumed({"search", "--no-robots", "--resume"});
        ASSERT_EQ(resumed.Finish(), 0) << resumed.Errors();
        EXPECT_EQ(resumed.FinalStatus(), "status: URLを全て処理しました。");
        const std::string summary = "summary: 1 pages, " + std::to_string(site.saved.size()) + " songs saved, ";
        EXPECT_EQ(resumed.Lines().back().substr(0, summary.size()), summary);
        for (const std::string& name : site.saved)
            EXPECT_FALSE(ReadFileBytes(directory.File(name)).empty()) << name;
        const std::string catalogue = ReadFileBytes(directory.File("DownloadList.txt"));
        EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), '\n'), static_cast<long>(site.saved.size()));
    }
}

}  // namespace
