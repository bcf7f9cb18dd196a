// SPDX-License-Identifier: GPL-3.0-or-later
// A redirect never fetches what the search has read: a hop whose key is a page visited or a
// song met (or catalogued) ends the chain before it is requested.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collect/FoundList.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"

namespace {

const char alreadyRead[] = "の転送先は探索済みです。";

class RedirectHopsTest : public StartedProgramFixture {
protected:
    // The status lines of url's GET, from its "の読み込み中です。" on.
    std::vector<std::string> StatusesOf(const std::string& url)
    {
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        const auto first = std::find(statuses.begin(), statuses.end(), url + "の読み込み中です。");
        std::vector<std::string> own;
        for (auto at = first; at != statuses.end(); ++at)
            if (at->rfind(url, 0) == 0 && at->size() > url.size() && (*at)[url.size()] != '?')
                own.push_back(*at);
        return own;
    }
};

TEST_F(RedirectHopsTest, AHopToWhatWasReadEndsTheChain)
{
    const std::string session = "?PHPSESSID=0123456789abcdef0123";
    server.AddPage("/seen.html", "a page read before");
    server.AddPage("/songs.html", "<a href=\"song.mid\">Song</a>");
    server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
    Search({server.Url("/seen.html"), server.Url("/songs.html")});
    ASSERT_EQ(server.RequestCount("/song.mid"), 1);

    const struct {
        const char* name;
        std::string requested;   // a page typed, or a song linked from a page
        std::string target;      // where its redirect leads
        bool read;               // the target was read before
    } cases[] = {
        {"a page to a page visited", "/moved.html", "/seen.html", true},
        {"a page to a song met", "/moved-song.html", "/song.mid", true},
        {"a song to a song met, by its key", "/old.mid", "/song.mid" + session, true},
        {"a song to a page visited", "/old-page.mid", "/seen.html", true},
        {"a page to a page not read", "/fresh.html", "/new.html", false},
    };
    server.AddPage("/new.html", "new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.target.substr(0, c.target.find('?'));
        const int targetRequests = server.RequestCount(target);
        server.AddRedirect(c.requested, c.target);
        const bool song = c.requested.find(".mid") != std::string::npos;
        std::string requested = server.Url(c.requested);
        if (song) {
            const std::string page = "/links" + c.requested + ".html";
            server.AddPage(page, "<a href=\"" + c.requested + "\">Old</a>");
            Search({server.Url(page)});
        } else {
            Search({requested});
        }

        EXPECT_EQ(server.RequestCount(c.requested), 1);
        EXPECT_EQ(server.RequestCount(target) - targetRequests, c.read ? 0 : 1);
        const std::vector<std::string> statuses = StatusesOf(requested);
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_EQ(statuses[1], requested + (c.read ? alreadyRead : "を読み込みました。"));
    }
    EXPECT_EQ(FoundCount.load(), 1);
}

// The requested URL's own key never ends its chain: a redirect back to it is followed, up
// to the redirects' limit.
TEST_F(RedirectHopsTest, ARedirectBackToTheRequestedUrlIsFollowed)
{
    server.AddRedirect("/self.html", "/self.html");
    server.AddPage("/links.html", "<a href=\"self.mid\">Self</a>");
    server.AddRedirect("/self.mid", "/self.mid?PHPSESSID=0123456789abcdef0123");
    Search({server.Url("/self.html"), server.Url("/links.html")});

    for (const char* path : {"/self.html", "/self.mid"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(server.RequestCount(path), 11);
        const std::string url = server.Url(path);
        EXPECT_EQ(StatusesOf(url).back(), url + "の読み込みに失敗しました。（転送が多すぎます）");
    }
}

}  // namespace
