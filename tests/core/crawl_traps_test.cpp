// SPDX-License-Identifier: GPL-3.0-or-later
// Searches that meet what endless sites are made of: more pages than the visited list holds,
// and (below) the traps that make a site endless.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StartedProgramFixture.h"
#include "support/TempDirectory.h"

namespace {

const char allDone[] = "URLを全て処理しました。";

class CrawlTrapsTest : public StartedProgramFixture {
protected:
    void Search(const std::string& url)
    {
        AddUrls({url});
        StartStopSearch();
        WaitForSearchThread();
    }
};

// Every page links to the next one, back to the first and to the one at half its number:
// past the 10000th visit each of those links has been visited long before.
TEST_F(CrawlTrapsTest, ARunPastTenThousandPagesFetchesNoneTwice)
{
    constexpr int Pages = 10100;
    auto path = [](int page) { return "/p" + std::to_string(page) + ".html"; };
    for (int page = 0; page < Pages; ++page) {
        std::string links = "<a href=\"p0.html\">first</a><a href=\"p" + std::to_string(page / 2) +
                            ".html\">half</a>";
        if (page + 1 < Pages)
            links += "<a href=\"p" + std::to_string(page + 1) + ".html\">next</a>";
        server.AddPage(path(page), links);
    }

    Search(server.Url(path(0)));

    EXPECT_EQ(window.GetText(IDC_STATUS), allDone);
    std::map<std::string, int> requests;
    for (const FixtureServer::Request& request : server.Requests())
        ++requests[request.path];
    int twice = 0;
    for (const auto& counted : requests)
        twice += counted.second > 1;
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(requests.size(), static_cast<size_t>(Pages) + 1);   // and robots.txt
}

// A body read before, whatever its status, path or host, leads nowhere: of the four
// directories serving it, the links of one only are followed. Bodies that differ by a byte,
// and a body that is also a robots.txt, are read as any page.
TEST_F(CrawlTrapsTest, APageWhoseBodyWasReadBeforeOffersNoLinks)
{
    FixtureServer other;
    const std::string body = "<a href=\"x.html\">x</a>";
    server.AddPage("/", "<a href=\"/a/\">a</a><a href=\"/b/\">b</a><a href=\"/gone/\">g</a>"
                        "<a href=\"/c/\">c</a><a href=\"/d/\">d</a><a href=\"" + other.Url("/a/") +
                        "\">other</a>");
    for (const char* path : {"/a/", "/b/"})
        server.AddPage(path, body);
    server.AddPage("/gone/", body, 404);
    other.AddPage("/a/", body);
    server.AddPage("/c/", body + " ");
    const std::string rules = "<a href=\"x.html\">rules</a>";
    server.AddPage("/robots.txt", rules, 200, "text/plain");
    server.AddPage("/d/", rules);
    for (const char* path : {"/a/x.html", "/b/x.html", "/gone/x.html", "/c/x.html", "/d/x.html"})
        server.AddPage(path, path);
    other.AddPage("/a/x.html", "other");

    Search(server.Url("/"));

    int mirrorsFollowed = other.RequestCount("/a/x.html");
    for (const char* path : {"/a/x.html", "/b/x.html", "/gone/x.html"})
        mirrorsFollowed += server.RequestCount(path);
    EXPECT_EQ(mirrorsFollowed, 1);
    EXPECT_EQ(server.RequestCount("/c/x.html"), 1);
    EXPECT_EQ(server.RequestCount("/d/x.html"), 1);
    for (const char* path : {"/a/", "/b/", "/gone/"})
        EXPECT_EQ(server.RequestCount(path), 1) << path;
    EXPECT_EQ(other.RequestCount("/a/"), 1);
    // Each page read is shown, a repeated body as well.
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT).size(), 10u);
    EXPECT_EQ(window.GetText(IDC_STATUS), allDone);
}

// A search start begins a new run: bodies read in the last one are read again.
TEST_F(CrawlTrapsTest, ANewStartForgetsTheBodiesReadBefore)
{
    const std::string body = "<a href=\"x.html\">x</a>";
    server.AddPage("/a/", body);
    server.AddPage("/b/", body);
    server.AddPage("/a/x.html", "a");
    server.AddPage("/b/x.html", "b");

    Search(server.Url("/a/"));
    Search(server.Url("/b/"));

    EXPECT_EQ(server.RequestCount("/a/x.html"), 1);
    EXPECT_EQ(server.RequestCount("/b/x.html"), 1);
}

// An automatic directory listing in the form a web server writes it, naming its own path.
std::string Listing(const std::string& path, const std::vector<std::string>& entries)
{
    std::string page = "<html>\r\n<head><title>Index of " + path + "</title></head>\r\n<body>\r\n"
                       "<h1>Index of " + path + "</h1><hr><pre><a href=\"../\">../</a>\r\n";
    for (const std::string& entry : entries)
        page += "<a href=\"" + entry + "\">" + entry + "</a>" + std::string(40 - entry.size(), ' ') +
                "05-Jan-2027 04:00                   -\r\n";
    return page + "</pre><hr></body>\r\n</html>\r\n";
}

// A directory with the symlinks "current -> ." and "up -> ..": every path through them
// serves the listing of the directory it leads to, under its own name. Each listing is
// read once; the ones reached again through a symlink, naming themselves apart, lead nowhere.
TEST_F(CrawlTrapsTest, AListingThatNamesItselfIsTheBodyItRepeats)
{
    const std::vector<std::string> root = {"music/"};
    const std::vector<std::string> music = {"current/", "up/", "a.mid"};
    std::function<void(const std::string&, bool, int)> serve = [&](const std::string& path, bool inMusic,
                                                                   int depth) {
        server.AddPage(path, Listing(path, inMusic ? music : root));
        if (depth == 0)
            return;
        if (!inMusic) {
            serve(path + "music/", true, depth - 1);
            return;
        }
        serve(path + "current/", true, depth - 1);
        serve(path + "up/", false, depth - 1);
    };
    serve("/", false, 8);
    server.AddPage("/music/a.mid", FixtureSongBytes(), 200, "audio/midi");

    Search(server.Url("/"));

    std::map<std::string, int> requests;
    for (const FixtureServer::Request& request : server.Requests())
        ++requests[request.path];
    EXPECT_EQ(requests, (std::map<std::string, int>{{"/robots.txt", 1}, {"/", 1}, {"/music/", 1},
                                                   {"/music/a.mid", 1}, {"/music/current/", 1},
                                                   {"/music/up/", 1}}));
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"a.mid"});
    EXPECT_EQ(window.GetText(IDC_STATUS), allDone);
}

// A board that writes a fresh session id into every link it serves: each page and song is
// fetched once, asked for as the link was written, and catalogued and saved by its key.
TEST_F(CrawlTrapsTest, SessionIdsInLinksMakeNoNewPages)
{
    const std::string id1 = "PHPSESSID=a1b2c3d4e5f6a7b8c9d0";
    const std::string id2 = "PHPSESSID=f0e9d8c7b6a5f4e3d2c1";
    server.AddPage("/bbs/index.php",
                   "<a href=\"thread.php?t=1&" + id1 + "\">t1</a>"
                   "<a href=\"song.mid;jsessionid=AB12CD34\">Song</a>"
                   "<a href=\"index.php?" + id1 + "\">home</a>");
    server.AddPage("/bbs/thread.php",
                   "<a href=\"thread.php?t=1&" + id2 + "\">again</a>"
                   "<a href=\"index.php?" + id2 + "\">home</a>"
                   "<a href=\"song.mid;jsessionid=EF56GH78\">Song again</a>");
    server.AddPage("/bbs/song.mid;jsessionid=AB12CD34", FixtureSongBytes(), 200, "audio/midi");

    Search(server.Url("/bbs/index.php"));

    std::vector<std::string> targets;
    for (const FixtureServer::Request& request : server.Requests())
        targets.push_back(request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"/robots.txt", "/bbs/index.php",
                                                 "/bbs/song.mid;jsessionid=AB12CD34",
                                                 "/bbs/thread.php?t=1&" + id1}));
    const std::string song = server.Url("/bbs/song.mid");
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), "0000,Song," + song + "\r\n");
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    const std::string thread = server.Url("/bbs/thread.php?t=1&" + id1);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), thread + "を読み込みました。"),
              statuses.end());
    EXPECT_EQ(window.GetText(IDC_STATUS), allDone);
}

}  // namespace
