// SPDX-License-Identifier: GPL-3.0-or-later
// A search under a real server's robots.txt: asked for once, before the site's first page,
// its rules followed for every page and MIDI file after.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"

namespace {

const char excluded[] = "はrobots.txtにより除外されました。";

class RobotsCrawlTest : public StartedProgramFixture {
protected:
    // A start page linking every path, each path a page (or a song) of its own.
    static void ServeSite(FixtureServer& site, const std::vector<std::string>& paths)
    {
        std::string links;
        for (const std::string& path : paths) {
            links += "<a href=\"" + path + "\">x</a>\n";
            if (path.find(".mid") != std::string::npos || path.find(".MID") != std::string::npos)
                site.AddPage(path.substr(0, path.find('?')),
                             FixtureSongBytes(static_cast<unsigned char>(links.size() % 128)), 200,
                             "audio/midi");
            else
                site.AddPage(path.substr(0, path.find('?')), "page");
        }
        site.AddPage("/", links);
    }

    void Search(const std::string& url)
    {
        AddUrls({url});
        StartStopSearch();
        WaitForSearchThread();
    }

    bool Excluded(const std::string& url)
    {
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        return std::find(statuses.begin(), statuses.end(), url + excluded) != statuses.end();
    }
};

TEST_F(RobotsCrawlTest, ThePagesAndFilesTheRulesExcludeAreNotFetched)
{
    const struct {
        const char* name;
        std::string robots;
        int status;
        std::vector<std::string> fetched;
        std::vector<std::string> refused;
    } cases[] = {
        {"our group over *", "User-agent: *\nDisallow: /\n\nUser-agent: TuneHound\nDisallow: /private/\n", 200,
         {"/open.html", "/song.mid"}, {"/private/a.html", "/private/b.mid"}},
        {"wildcards, $ and the longest rule",
         "User-agent: *\nDisallow: /*.cgi$\nAllow: /ok/*.cgi$\nDisallow: /midi/*.MID\n", 200,
         {"/ok/b.cgi", "/q.cgi?x=1", "/midi/c.mid"}, {"/a.cgi", "/midi/d.MID"}},
        {"no robots.txt", "", 404, {"/private/a.html", "/a.cgi"}, {}},
        {"any other 4xx", "forbidden", 403, {"/private/a.html"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer site;   // an origin of its own: its robots.txt is asked for afresh
        std::vector<std::string> paths = c.fetched;
        paths.insert(paths.end(), c.refused.begin(), c.refused.end());
        ServeSite(site, paths);
        if (c.status != 404)
            site.AddPage("/robots.txt", c.robots, c.status, "text/plain");

        Search(site.Url("/"));

        EXPECT_EQ(site.RequestCount("/robots.txt"), 1);
        for (const std::string& path : c.fetched) {
            EXPECT_EQ(site.RequestCount(path.substr(0, path.find('?'))), 1) << path;
            EXPECT_FALSE(Excluded(site.Url(path))) << path;
        }
        for (const std::string& path : c.refused) {
            EXPECT_EQ(site.RequestCount(path), 0) << path;
            EXPECT_TRUE(Excluded(site.Url(path))) << path;
        }
        for (const FixtureServer::Request& request : site.Requests())
            EXPECT_EQ(request.userAgent, "Tunehound/" TUNEHOUND_VERSION) << request.path;
    }
}

// A 5xx answer lets nothing through until the next search start asks again.
TEST_F(RobotsCrawlTest, AServerErrorExcludesEverythingUntilTheNextStart)
{
    ServeSite(server, {"/second.html"});
    server.AddPage("/robots.txt", "busy", 503, "text/plain");

    Search(server.Url("/"));
    EXPECT_TRUE(Excluded(server.Url("/")));
    EXPECT_EQ(server.RequestCount("/"), 0);

    server.AddPage("/robots.txt", "User-agent: *\nDisallow:\n", 200, "text/plain");
    Search(server.Url("/second.html"));
    EXPECT_EQ(server.RequestCount("/robots.txt"), 2);
    EXPECT_EQ(server.RequestCount("/second.html"), 1);
}

// Each hop of a redirect is asked of its own origin's robots.txt before its GET; the
// requested URL carries the verdict and the hops in between are never visited.
TEST_F(RobotsCrawlTest, EveryHopOfARedirectIsAskedOfItsRobotsTxt)
{
    const struct {
        const char* name;
        std::string robots;   // the target host's
        int status;
        std::string target;   // the path on it the redirects end at
        bool fetched;
    } cases[] = {
        {"a target host whose robots.txt answers 500", "down", 500, "/page.html", false},
        {"a disallowed path", "User-agent: *\nDisallow: /private/\n", 200, "/private/p.html", false},
        {"a disallowed song", "User-agent: *\nDisallow: /private/\n", 200, "/private/s.mid", false},
        {"an allowed page", "User-agent: *\nDisallow: /private/\n", 200, "/open/p.html", true},
        {"an allowed song", "User-agent: *\nDisallow: /private/\n", 200, "/open/s.mid", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer start;
        FixtureServer target;
        const bool song = c.target.find(".mid") != std::string::npos;
        const std::string ring = song ? "/ring.mid" : "/ring.cgi";
        start.AddPage("/", "<a href=\"" + ring + "\">next</a>");
        start.AddRedirect(ring, start.Url("/hop"), 301);
        start.AddRedirect("/hop", target.Url(c.target), 302);
        target.AddPage("/robots.txt", c.robots, c.status, "text/plain");
        target.AddPage(c.target, song ? FixtureSongBytes() : "arrived", 200,
                       song ? "audio/midi" : "text/html");

        Search(start.Url("/"));

        const std::string requested = start.Url(ring);
        EXPECT_EQ(Excluded(requested), !c.fetched);
        EXPECT_FALSE(Excluded(start.Url("/hop")));
        EXPECT_EQ(target.RequestCount("/robots.txt"), 1);
        EXPECT_EQ(target.RequestCount(c.target), c.fetched ? 1 : 0);
        EXPECT_EQ(target.Requests().front().path, "/robots.txt");
        EXPECT_EQ(start.RequestCount("/hop"), 1);
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        const auto shown = std::find(statuses.begin(), statuses.end(), requested + "の読み込み中です。");
        ASSERT_NE(shown, statuses.end());
        EXPECT_EQ(shown[1], requested + (c.fetched ? "を読み込みました。" : excluded));
        for (const std::string& status : statuses)
            EXPECT_EQ(status.find(start.Url("/hop")), std::string::npos) << status;
    }
}

// The rules of robots.txt reached through redirects are the first origin's; their hops are
// not asked of robots.txt themselves.
TEST_F(RobotsCrawlTest, RobotsTxtFollowsItsOwnRedirectsWithoutAskingThem)
{
    FixtureServer rules;
    ServeSite(server, {"/open.html", "/private/p.html"});
    server.AddRedirect("/robots.txt", rules.Url("/rules.txt"), 301);
    rules.AddPage("/rules.txt", "User-agent: *\nDisallow: /private/\n", 200, "text/plain");

    Search(server.Url("/"));

    EXPECT_EQ(rules.RequestCount("/rules.txt"), 1);
    EXPECT_EQ(rules.RequestCount("/robots.txt"), 0);
    EXPECT_EQ(server.RequestCount("/open.html"), 1);
    EXPECT_EQ(server.RequestCount("/private/p.html"), 0);
    EXPECT_TRUE(Excluded(server.Url("/private/p.html")));
}

}  // namespace
