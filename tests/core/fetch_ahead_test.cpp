// SPDX-License-Identifier: GPL-3.0-or-later
// Fetching ahead changes when the bytes arrive, never what a search does with them: the
// console's lines, the saved files, the catalogue and the search file of a search over a
// table of local sites are the same with 1, 2, 8 and 16 connections. A stop in the middle of
// fetching ahead leaves every URL not taken in the stock list.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "collect/FoundList.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchLoop.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"
#include "support/TrickleServer.h"

namespace {

// What a search leaves: its console lines and every file of its directory.
struct SearchResult {
    int status = -1;
    std::vector<std::string> lines;
    std::map<std::string, std::string> files;
};

std::map<std::string, std::string> FilesOf(const TempDirectory& directory)
{
    std::map<std::string, std::string> files;
    DIR* listing = opendir(directory.Path().c_str());
    while (dirent* entry = listing ? readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            files[name] = ReadFileBytes(directory.File(name));
    }
    if (listing)
        closedir(listing);
    return files;
}

SearchResult Search(int connections, const std::vector<std::string>& urls)
{
    TempDirectory directory;
    std::vector<std::string> arguments = {"search", "--connections", std::to_string(connections)};
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    SearchResult result;
    {
        CliProcess cli(arguments);
        result.status = cli.Finish();
        result.lines = cli.SearchLines();   // the summary line's seconds differ
    }
    result.files = FilesOf(directory);
    return result;
}

std::string Link(const std::string& url, const std::string& text)
{
    return "<a href=\"" + url + "\">" + text + "</a> ";
}

// Pages in a ring over several origins, as a web ring links them, each with songs: saved,
// redirected, missing, refused, the same bytes again.
struct RingSite {
    explicit RingSite(int origins, bool keepConnections)
    {
        for (int i = 0; i < origins; ++i)
            servers.push_back(std::make_unique<FixtureServer>(nullptr, keepConnections));
    }

    FixtureServer& At(int page) { return *servers[static_cast<size_t>(page) % servers.size()]; }
    std::string PageUrl(int page) { return At(page).Url("/page" + std::to_string(page) + ".html"); }

    void AddPages(int pages)
    {
        for (int i = 0; i < pages; ++i) {
            const std::string n = std::to_string(i);
            const unsigned char key = static_cast<unsigned char>(0x30 + i % 40);
            At(i).AddPage("/s" + n + ".mid", FixtureSongBytes(key), 200, "audio/midi");
            At(i).AddRedirect("/r" + n + ".mid", "/s" + n + ".mid");
            At(i).AddPage("/html" + n + ".mid", "<html>not a song</html>");
            std::string body = Link("s" + n + ".mid", "Song " + n) + Link("missing" + n + ".mid", "Gone") +
                               Link("r" + n + ".mid", "Moved " + n) + Link("html" + n + ".mid", "Html");
            if (i + 1 < pages)
                body += Link(PageUrl(i + 1), "Next");
            if (i + 2 < pages)
                body += Link(PageUrl(i + 2), "After");
            body += Link(PageUrl(0), "Home");
            At(i).AddPage("/page" + n + ".html", body);
        }
    }

    std::vector<std::unique_ptr<FixtureServer>> servers;
};

struct SiteCase {
    const char* name;
    std::function<std::vector<std::string>(std::vector<std::shared_ptr<void>>& keep)> build;
};

// A song larger than a page at a page URL: its bytes after the header chunk.
std::string LargeSong(std::size_t bytes, unsigned char note)
{
    std::string song = FixtureSongBytes(note);
    song.resize(bytes, '\0');
    return song;
}

TEST(FetchAheadTest, AnyNumberOfConnectionsGivesTheSameSearch)
{
    const SiteCase cases[] = {
        {"a ring over four origins, connections kept",
         [](std::vector<std::shared_ptr<void>>& keep) {
             auto ring = std::make_shared<RingSite>(4, true);
             ring->AddPages(24);
             keep.push_back(ring);
             return std::vector<std::string>{ring->PageUrl(0)};
         }},
        {"a ring whose servers close every connection",
         [](std::vector<std::shared_ptr<void>>& keep) {
             auto ring = std::make_shared<RingSite>(3, false);
             ring->AddPages(12);
             keep.push_back(ring);
             return std::vector<std::string>{ring->PageUrl(0)};
         }},
        {"redirected pages and robots.txt rules",
         [](std::vector<std::shared_ptr<void>>& keep) {
             auto site = std::make_shared<FixtureServer>(nullptr, true);
             auto other = std::make_shared<FixtureServer>(nullptr, true);
             site->AddPage("/robots.txt", "User-agent: *\nDisallow: /private/\n", 200, "text/plain");
             other->AddPage("/robots.txt", "", 503, "text/plain");
             site->AddPage("/", Link("moved.html", "Moved") + Link("private/p.html", "P") +
                                    Link("private/s.mid", "Hidden") + Link("to-private.html", "Via") +
                                    Link(other->Url("/o.html"), "Other") + Link("a.html", "A"));
             site->AddRedirect("/moved.html", "/target.html");
             site->AddRedirect("/to-private.html", "/private/q.html");
             site->AddPage("/target.html", Link("s.mid", "Song") + Link("a.html", "A"));
             site->AddPage("/s.mid", FixtureSongBytes(0x40), 200, "audio/midi");
             site->AddPage("/a.html", Link("s.mid", "Again") + Link("b.html", "B"));
             site->AddPage("/b.html", Link("/", "Home"));
             other->AddPage("/o.html", Link("s.mid", "Other song"));
             keep.push_back(site);
             keep.push_back(other);
             return std::vector<std::string>{site->Url("/"), site->Url("/b.html")};
         }},
        {"a slow server among quick ones",
         [](std::vector<std::shared_ptr<void>>& keep) {
             auto slow = std::make_shared<TrickleServer>(
                 TrickleResponse("<a href=\"x.html\">X</a>" + std::string(3000, ' ')), 0, 400,
                 std::chrono::milliseconds(20));
             auto ring = std::make_shared<RingSite>(2, true);
             ring->AddPages(6);
             keep.push_back(slow);
             keep.push_back(ring);
             return std::vector<std::string>{ring->PageUrl(0), slow->Url("/slow.html"), ring->PageUrl(3)};
         }},
        {"song answers at page URLs beyond a page's size, among pages on other origins",
         [](std::vector<std::shared_ptr<void>>& keep) {
             auto site = std::make_shared<FixtureServer>(nullptr, true);
             auto ring = std::make_shared<RingSite>(2, true);
             ring->AddPages(4);
             site->AddPage("/", Link("download.php?id=15", "Five") + Link("get.php?id=16", "Seventeen") +
                                    Link(ring->PageUrl(0), "Ring") + Link("small.php?id=3", "Small"));
             site->AddPage("/download.php", LargeSong(5u << 20, 0x41), 200, "audio/midi");
             site->AddPage("/get.php", LargeSong(17u << 20, 0x42), 200, "audio/midi");
             site->AddAttachment("/small.php", FixtureSongBytes(0x43), "application/octet-stream",
                                 "attachment; filename=\"small.mid\"");
             keep.push_back(site);
             keep.push_back(ring);
             return std::vector<std::string>{site->Url("/")};
         }},
    };
    for (const SiteCase& site : cases) {
        SCOPED_TRACE(site.name);
        std::vector<std::shared_ptr<void>> keep;
        const std::vector<std::string> urls = site.build(keep);

        const SearchResult one = Search(1, urls);
        EXPECT_EQ(one.status, 0);
        EXPECT_GT(one.files.count("DownloadList.txt"), 0u);
        EXPECT_GT(one.files.count(".tunehound-search"), 0u);
        EXPECT_EQ(one.lines.back(), "status: URLを全て処理しました。");
        for (int connections : {2, 8, 16}) {
            SCOPED_TRACE(connections);
            const SearchResult more = Search(connections, urls);
            EXPECT_EQ(more.status, 0);
            EXPECT_EQ(more.lines, one.lines);
            EXPECT_EQ(more.files, one.files);
        }
    }
}

// A song answer is streamed into its file whether it was fetched ahead or at its turn: one
// past a page's size is saved whole, one past a song's is refused with a word.
TEST(FetchAheadTest, ASongAnswerFetchedAheadIsKeptWholeOrReportedTooLarge)
{
    FixtureServer site(nullptr, true);
    FixtureServer other(nullptr, true);
    const std::string five = LargeSong(5u << 20, 0x41);
    other.AddPage("/", Link(site.Url("/download.php?id=15"), "Five") + Link(site.Url("/get.php?id=16"), "Big"));
    site.AddPage("/download.php", five, 200, "audio/midi");
    site.AddPage("/get.php", LargeSong(17u << 20, 0x42), 200, "audio/midi");
    for (int connections : {1, 8}) {
        SCOPED_TRACE(connections);
        const SearchResult result = Search(connections, {other.Url("/")});
        EXPECT_EQ(result.files.size(), 3u);   // the song, the catalogue, the search file
        EXPECT_TRUE(result.files.count("0000_download.php?id=15") && result.files.at("0000_download.php?id=15") == five);
        EXPECT_NE(std::find(result.lines.begin(), result.lines.end(),
                            "status: " + site.Url("/get.php?id=16") + "は大きすぎるため保存しませんでした。"),
                  result.lines.end());
    }
}

// A GET's end makes room for the next stock heads at once, not only once a pass: before the
// first page's second song has come, the next page, on another origin whose robots.txt
// was fetched ahead, is fetched too.
TEST(FetchAheadTest, EveryGetsEndFetchesTheNextHeadsAhead)
{
    FixtureServer songs(nullptr, true);
    FixtureServer pages(nullptr, true);
    songs.AddPage("/quick.mid", FixtureSongBytes(0x40), 200, "audio/midi");
    const std::string held = FixtureSongBytes(0x41);
    songs.AddHeldPage("/held.mid", held.substr(0, 14), held.substr(14));   // the header chunk, then its track
    songs.AddPage("/", Link("quick.mid", "Quick") + Link("held.mid", "Held"));
    pages.AddPage("/a.html", "a");
    TempDirectory directory;
    CliProcess cli({"search", "--connections", "8", songs.Url("/"), pages.Url("/a.html")});

    EXPECT_TRUE(pages.WaitForRequest("/a.html", std::chrono::seconds(5)));
    songs.ReleaseHeld();
    EXPECT_EQ(cli.Finish(), 0);
}

// While the search waits for a song, the pages its page offered before it are fetched
// ahead, though no GET ends meanwhile: the next page's origin has its robots.txt fetched,
// then the page, before the song has come.
TEST(FetchAheadTest, APageOfferedBeforeASongIsFetchedWhileTheSongIsAwaited)
{
    FixtureServer songs(nullptr, true);
    FixtureServer pages(nullptr, true);
    const std::string held = FixtureSongBytes(0x41);
    songs.AddHeldPage("/held.mid", held.substr(0, 14), held.substr(14));   // the header chunk, then its track
    songs.AddPage("/", Link(pages.Url("/next.html"), "Next") + Link("held.mid", "Held"));
    pages.AddPage("/next.html", "next");
    TempDirectory directory;
    CliProcess cli({"search", "--connections", "8", songs.Url("/")});

    EXPECT_TRUE(pages.WaitForRequest("/next.html", std::chrono::seconds(5)));
    songs.ReleaseHeld();
    EXPECT_EQ(cli.Finish(), 0);
    EXPECT_EQ(pages.RequestCount("/next.html"), 1);
}

// An idle connection to every origin stays open for the next GET there, however many
// origins a search goes round.
TEST(FetchAheadTest, EachOriginKeepsItsConnections)
{
    RingSite ring(6, true);
    ring.AddPages(30);
    const SearchResult result = Search(4, {ring.PageUrl(0)});
    EXPECT_EQ(result.status, 0);
    for (const std::unique_ptr<FixtureServer>& server : ring.servers)
        EXPECT_LE(server->ConnectionCount(), 2);
}

class FetchAheadStopTest : public StartedProgramFixture {};

// The second pass takes a page still arriving while the next head is fetched ahead; the
// stop ends both, and both wait in the stock list, neither visited.
TEST_F(FetchAheadStopTest, AStopInTheMiddleOfFetchingAheadLeavesTheStockListAsItWas)
{
    server.AddPage("/first.html", Link("held.html", "Held") + Link("ahead.html", "Ahead"));
    server.AddHeldPage("/held.html", "<a href=\"x.html\">X</a>", " more");
    server.AddHeldPage("/ahead.html", "<a href=\"y.html\">Y</a>", " more");
    const std::string held = server.Url("/held.html");
    AddUrls({server.Url("/first.html")});
    StartStopSearch();
    ASSERT_TRUE(window.WaitFor([&] { return window.GetText(IDC_STATUS) == held + "を読み込みました。"; }));
    ASSERT_TRUE(server.WaitForRequest("/ahead.html"));

    StartStopSearch();
    WaitForSearchThread();

    EXPECT_EQ(StockUrls(), (std::vector<std::string>{held, server.Url("/ahead.html")}));
    EXPECT_EQ(VisitedCount.load(), 1);
    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    EXPECT_EQ(std::vector<std::string>(statuses.end() - 4, statuses.end()),
              (std::vector<std::string>{held + "の読み込み中です。", held + "を読み込みました。",
                                        held + "の読み込みに失敗しました。", "停止しました。"}));
    EXPECT_EQ(server.RequestCount("/held.html"), 1);
    EXPECT_EQ(server.RequestCount("/ahead.html"), 1);
}

}  // namespace

namespace {

class PageSongsTest : public StartedProgramFixture {
protected:
    // The first song held after its first bytes, the second quick, the third on another origin.
    void AddSongPage()
    {
        const std::string held = FixtureSongBytes(0x41);
        server.AddHeldPage("/held.mid", held.substr(0, 10), held.substr(10));
        server.AddPage("/a.mid", FixtureSongBytes(0x42), 200, "audio/midi");
        other.AddPage("/b.mid", FixtureSongBytes(0x43), 200, "audio/midi");
        server.AddPage("/", Link("held.mid", "Held") + Link("a.mid", "A") + Link(other.Url("/b.mid"), "B"));
    }

    std::vector<std::string> PartFiles()
    {
        std::vector<std::string> parts;
        for (const auto& [name, bytes] : FilesOf(directory))
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
                parts.push_back(name);
        return parts;
    }

    FixtureServer other;
};

TEST_F(PageSongsTest, SongsDownloadSideBySideAndAreNumberedInPageOrder)
{
    AddSongPage();
    AddUrls({server.Url("/")});
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/a.mid"));
    ASSERT_TRUE(other.WaitForRequest("/b.mid"));
    const std::string slot0 = ".tunehound-" + std::to_string(getpid()) + "-0.part";
    EXPECT_EQ(PartFiles().front(), slot0);   // the held song's, in the first slot
    EXPECT_EQ(FoundCount.load(), 0);

    server.ReleaseHeld();
    WaitForSearchThread();

    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Held," + server.Url("/held.mid") + "\r\n0001,A," + server.Url("/a.mid") + "\r\n0002,B," +
                  other.Url("/b.mid") + "\r\n");
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"Held", "A", "B"}));
    EXPECT_TRUE(PartFiles().empty());
}

// Nothing is kept of a page whose songs a stop ended, even a song that had arrived whole;
// the page waits in the stock list, unvisited, and the next search fetches each song again.
TEST_F(PageSongsTest, AStopJudgesNoSongAndLeavesEveryOneForTheNextSearch)
{
    AddSongPage();
    AddUrls({server.Url("/")});
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/a.mid"));
    ASSERT_TRUE(other.WaitForRequest("/b.mid"));

    StartStopSearch();
    WaitForSearchThread();

    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_TRUE(PartFiles().empty());
    EXPECT_EQ(StockUrls(), std::vector<std::string>{server.Url("/")});
    EXPECT_EQ(VisitedCount.load(), 0);
    server.ReleaseHeld();
    StartStopSearch();
    WaitForSearchThread();
    EXPECT_EQ(FoundCount.load(), 3);
    EXPECT_EQ(server.RequestCount("/a.mid"), 2);
}

}  // namespace
