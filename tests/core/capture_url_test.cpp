// SPDX-License-Identifier: GPL-3.0-or-later
// Captures in web archives: which URLs are captures, the keys they have as songs and as
// pages, the archive's blocks cut out of a page, and the captures' times out of a body.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "crawler/page/ArchiveInserts.h"
#include "textutil/CaptureUrl.h"

namespace {

struct CaptureCase {
    const char* url;   // a normal form
    const char* songKey;
    const char* pageKey;   // null: a capture's, or any URL's, song key
};

TEST(CaptureUrl, KnowsACaptureByItsOriginalWhateverItsTime)
{
    const CaptureCase cases[] = {
        {"http://archive.example/web/20010305123456/http://www.site.jp/~user/midi.html",
         "http://archive.example/web/http://www.site.jp/~user/midi.html",
         "http://archive.example/web/20010305123456/http://www.site.jp/~user/midi.html"},
        {"http://archive.example/web/20010305123456id_/http://www.site.jp/~user/a.mid",
         "http://archive.example/web/http://www.site.jp/~user/a.mid",
         "http://archive.example/web/20010305123456/http://www.site.jp/~user/a.mid"},
        // A shorter timestamp asks for the nearest capture: no time of its own.
        {"http://archive.example/web/2001im_/http://www.site.jp/a.mid", "http://archive.example/web/http://www.site.jp/a.mid",
         "http://archive.example/web/http://www.site.jp/a.mid"},
        {"https://archive.example:8443/web/2001/HTTP://WWW.Site.JP:80/a.cgi?x=1&y=2",
         "https://archive.example:8443/web/http://www.site.jp/a.cgi?x=1&y=2", nullptr},
        {"http://archive.example/web/20010305123456fw_/https://site.jp", "http://archive.example/web/https://site.jp/",
         "http://archive.example/web/20010305123456/https://site.jp/"},
        // Not captures: each is its own key.
        {"http://archive.example/web/200/http://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/200103051234567/http://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/2001ID_/http://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/2001i_/http://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/*/http://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/2001/ftp://site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/web/2001/http:///a.mid", nullptr, nullptr},
        {"http://archive.example/web/2001/site.jp/a.mid", nullptr, nullptr},
        {"http://archive.example/details/2001/http://site.jp/", nullptr, nullptr},
        {"http://archive.example/old/web/2001/http://site.jp/", nullptr, nullptr},
    };
    for (const CaptureCase& c : cases) {
        char songKey[TextBufferSize];
        char pageKey[TextBufferSize];
        CaptureSongKey(c.url, songKey);
        CapturePageKey(c.url, pageKey);
        const char* expectedSong = c.songKey ? c.songKey : c.url;
        EXPECT_STREQ(songKey, expectedSong) << c.url;
        EXPECT_STREQ(pageKey, c.pageKey ? c.pageKey : c.songKey ? c.songKey : c.url) << c.url;
        Capture capture;
        EXPECT_EQ(SplitCapture(c.url, &capture), c.songKey != nullptr) << c.url;
        if (c.songKey) {
            EXPECT_EQ(std::string(c.url, std::strstr(c.url, "/web/") - c.url),
                      std::string(capture.origin.start, static_cast<std::size_t>(capture.origin.length)));
            // Each key is a key of its own: made again, it is the same.
            char again[TextBufferSize];
            CaptureSongKey(songKey, again);
            EXPECT_STREQ(again, songKey);
            CapturePageKey(pageKey, again);
            EXPECT_STREQ(again, pageKey);
        }
    }
}

TEST(CaptureUrl, ReadsEveryCapturesTimeOfABodyAsNone)
{
    const struct {
        std::string text;
        std::string reduced;
    } cases[] = {
        {"<a href=\"/web/20010305123456/http://s.jp/a.html\">a</a>"
         "<img src=\"http://archive.example/web/20010305123456im_/http://s.jp/i.gif\">",
         "<a href=\"/web/http://s.jp/a.html\">a</a><img src=\"http://archive.example/web/http://s.jp/i.gif\">"},
        {"/web/2001/x /web/2001js_/y /web/200/z /web/2001*/w /web/20010305123456789/v 2001-03-05",
         "/web/x /web/y /web/200/z /web/2001*/w /web/20010305123456789/v 2001-03-05"},
        {"no capture here", "no capture here"},
    };
    for (const auto& c : cases) {
        std::string scratch;
        EXPECT_EQ(std::string(WithoutCaptureTimes(c.text, &scratch)), c.reduced) << c.text;
    }
}

TEST(ArchiveInserts, CutsTheArchivesBlocksByTheirMarkers)
{
    const std::string include = "<script src=\"/_static/wombat.js\" charset=\"utf-8\"></script>"
                                "<!-- End Wayback Rewrite JS Include -->";
    const std::string toolbar = "<!-- BEGIN WAYBACK TOOLBAR INSERT --><a href=\"/web/*/x\">cal</a>"
                                "<!-- END WAYBACK TOOLBAR INSERT -->";
    const std::string insert = "<!-- WB Insert --><a href=\"/about/\">about</a><!-- End WB Insert -->";
    const struct {
        std::string page;
        std::string kept;
    } cases[] = {
        {"<html><head>" + include + "<meta charset=euc-jp></head><body>" + toolbar + "<a href=a.mid>A</a>" +
             insert + "</body>",
         "<meta charset=euc-jp></head><body><a href=a.mid>A</a></body>"},
        {toolbar + "x" + toolbar + "y" + insert + insert, "xy"},
        // A begin marker without its end cuts nothing; markers in another case are no markers.
        {"<!-- BEGIN WAYBACK TOOLBAR INSERT -->a<!-- WB Insert -->b", "<!-- BEGIN WAYBACK TOOLBAR INSERT -->a<!-- WB Insert -->b"},
        {"<!-- begin wayback toolbar insert -->a<!-- end wayback toolbar insert -->",
         "<!-- begin wayback toolbar insert -->a<!-- end wayback toolbar insert -->"},
        // Only the first include ends what is cut from the start.
        {"a" + include + "b" + include, "b" + include},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string page = c.page;
        const std::size_t length = CutArchiveInserts(page.data(), page.size());
        EXPECT_EQ(page.substr(0, length), c.kept) << c.page;
        EXPECT_EQ(page.find_first_not_of('\0', length), std::string::npos) << c.page;
    }
}

}  // namespace
