// SPDX-License-Identifier: GPL-3.0-or-later
// One cookie jar a search run, shared by every connection: a site's cookie is sent back to
// it as a browser sends it, never to another host, and a new start begins without any.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Commands.h"
#include "collect/FoundList.h"
#include "crawler/FetchAhead.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"

namespace {

class CookiesTest : public StartedProgramFixture {
protected:
    // The Cookie header of the first request for path, or "(none)" when none came.
    static std::string CookieSent(const FixtureServer& site, const std::string& path)
    {
        for (const FixtureServer::Request& request : site.Requests())
            if (request.path == path)
                return request.cookie;
        return "(none)";
    }
};

// A board whose first page sets a session cookie and whose members' page answers 403
// without it, and a page behind a cookie check (a redirect back to itself with the cookie):
// both give their songs, with one connection and with several.
TEST_F(CookiesTest, ASessionCookieOpensTheMembersPages)
{
    for (const int connections : {1, 8}) {
        SCOPED_TRACE(connections);
        SetSearchConnections(connections);
        FixtureServer board;
        board.AddCookiePage("/bbs/", "<a href=\"members.html\">Members</a> <a href=\"/gate/\">Gate</a>",
                            "session=abc123; Path=/");
        board.AddMembersPage("/bbs/members.html", "<a href=\"song.mid\">Song</a>", "session=abc123");
        board.AddPage("/bbs/song.mid", FixtureSongBytes(static_cast<unsigned char>(0x40 + connections)), 200, "audio/midi");
        board.AddCookieCheck("/gate/", "<a href=\"inner.mid\">Inner</a>", "checked=1");
        board.AddPage("/gate/inner.mid", FixtureSongBytes(static_cast<unsigned char>(0x50 + connections)), 200, "audio/midi");
        const int foundBefore = FoundCount.load();

        Search({board.Url("/bbs/")});

        EXPECT_EQ(CookieSent(board, "/bbs/"), "");
        EXPECT_NE(CookieSent(board, "/bbs/members.html").find("session=abc123"), std::string::npos);
        EXPECT_EQ(board.RequestCount("/bbs/song.mid"), 1);
        EXPECT_EQ(board.RequestCount("/gate/"), 2);
        EXPECT_EQ(board.RequestCount("/gate/inner.mid"), 1);
        EXPECT_EQ(FoundCount.load() - foundBefore, 2);
    }
}

// RFC 6265 as libcurl keeps it: by host and path, ports not compared; another host name
// for the same server gets nothing.
TEST_F(CookiesTest, ACookieGoesBackToItsHostAndPathOnly)
{
    FixtureServer site;
    FixtureServer otherPort;
    const std::string otherName = "http://localhost:" + std::to_string(site.Port());
    const struct {
        const FixtureServer* server;
        std::string url;
        const char* cookie;
    } cases[] = {
        {&site, site.Url("/shop/a.html"), "token=t1"},
        {&site, site.Url("/b.html"), ""},                       // outside the cookie's path
        {&otherPort, otherPort.Url("/shop/c.html"), "token=t1"},
        {&site, otherName + "/shop/d.html", ""},                // the same server by another name
    };
    std::string links;
    for (const auto& c : cases) {
        links += "<a href=\"" + c.url + "\">x</a>";
        const std::string path = c.url.substr(c.url.find('/', 8));
        const_cast<FixtureServer*>(c.server)->AddPage(path, "page");
    }
    site.AddCookiePage("/", links, "token=t1; Path=/shop");

    Search({site.Url("/")});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CookieSent(*c.server, c.url.substr(c.url.find('/', 8))), c.cookie);
    }
}

// Each start begins with an empty jar, a start after a stop too, and so does a search after
// the lists are emptied.
TEST_F(CookiesTest, EachStartBeginsWithoutCookies)
{
    server.AddCookiePage("/", "home", "session=s1; Path=/");
    server.AddPage("/again.html", "again");
    server.AddPage("/after-clear.html", "after");
    Search({server.Url("/")});

    Search({server.Url("/again.html")});
    ClearSearchLists();
    Search({server.Url("/after-clear.html")});

    EXPECT_EQ(CookieSent(server, "/again.html"), "");
    EXPECT_EQ(CookieSent(server, "/after-clear.html"), "");
}

}  // namespace
