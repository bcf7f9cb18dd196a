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

}  // namespace
