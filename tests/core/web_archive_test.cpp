// SPDX-License-Identifier: GPL-3.0-or-later
// A search of a personal MIDI site as a web archive serves it: every link rewritten to a
// capture, the archive's toolbar and script include written into each page, a capture at
// another time, songs under several times and modifiers, a nearest-capture redirect, a
// meta refresh and the archive's page for a song it met as a redirect.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"
#include "support/TempDirectory.h"

namespace {

const char site[] = "http://www.site.jp/~user/";

class WebArchiveTest : public StartedProgramFixture {
protected:
    // The path of the capture of the site's name at stamp (a timestamp and its modifier).
    static std::string Capture(const std::string& stamp, const std::string& name)
    {
        return "/web/" + stamp + "/" + site + name;
    }

    // An archived page as the archive serves it: its script include (over a kilobyte, with
    // a charset of its own) before the page's own bytes, its toolbar after <body>.
    static std::string Archived(const std::string& head, const std::string& body)
    {
        const std::string include = "<script src=\"/_static/js/wombat.js\" charset=\"utf-8\"></script>\n<script>" +
                                    std::string(1200, ' ') + "</script>\n<!-- End Wayback Rewrite JS Include -->\n";
        const std::string toolbar =
            "<!-- BEGIN WAYBACK TOOLBAR INSERT --><a href=\"/web/*/http://www.site.jp/~user/\">calendar</a>"
            "<a href=\"/web/2002*/http://www.site.jp/~user/\">2002</a><a href=\"/details/site\">about</a>"
            "<a href=\"/web/20020101000000/http://www.site.jp/~user/toolbar.mid\">song</a>"
            "<!-- END WAYBACK TOOLBAR INSERT -->";
        return "<html><head>" + include + head + "</head><body>" + toolbar + body +
               "<!-- WB Insert --><a href=\"/about/\">about</a><!-- End WB Insert --></body></html>";
    }
};

// Each song fetched once, whatever capture links it; each page version read once, and one
// captured again unchanged offering nothing; the archive's own pages never requested;
// titles as the archived page's charset reads them, names as the original's.
TEST_F(WebArchiveTest, ASearchOfAnArchivedSiteSavesEachSongOnceAndKeepsOutOfTheArchivesPages)
{
    const std::string eucMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">";
    const std::string akatonbo = "\xc0\xd6\xa4\xc8\xa4\xf3\xa4\xdc";   // 赤とんぼ in EUC-JP
    const std::string top = Archived(
        eucMeta,
        "<a href=\"" + Capture("20010305123456", "midi.html") + "\">MIDI</a>"
        "<a href=\"" + Capture("20010305123456id_", "akatonbo.mid") + "\">" + akatonbo + "</a>"
        "<a href=\"" + Capture("2001", "old.html") + "\">old</a>"
        "<a href=\"" + Capture("20010305123456", "moved.mid") + "\">moved</a>"
        "<a href=\"" + Capture("20010305123456", "gone.mid") + "\">gone</a>"
        "<a href=\"/static/help.html\">help</a><a href=\"http://www.site.jp/~user/live.html\">live</a>");
    server.AddPage(Capture("20010305123456", ""), top);
    auto songs = [&](const std::string& stamp) {
        return Archived("", "<a href=\"" + Capture(stamp, "akatonbo.mid") + "\">Akatonbo</a>"
                            "<a href=\"" + Capture(stamp + "im_", "furusato.mid") + "\">Furusato</a>"
                            "<a href=\"" + Capture(stamp, "more.html") + "\">More</a>"
                            "<a href=\"" + Capture(stamp + "oe_", "gone.mid") + "\">Gone</a>"
                            "<a href=\"" + Capture("20020101000000", "midi.html") + "\">2002</a>");
    };
    server.AddPage(Capture("20010305123456", "midi.html"), songs("20010305123456"));
    server.AddPage(Capture("20020101000000", "midi.html"), songs("20020101000000"));
    server.AddPage(Capture("20010305123456", "more.html"), Archived("", "more"));
    // A song captured a little after the page that links it: the redirect to its nearest
    // capture leads to the song itself, not to a song met already.
    server.AddRedirect(Capture("20010305123456im_", "furusato.mid"), Capture("20010305123500im_", "furusato.mid"));
    server.AddRedirect(Capture("2001", "old.html"), Capture("20010401000000", "old.html"));
    server.AddPage(Capture("20010401000000", "old.html"),
                   Archived("<meta http-equiv=\"refresh\" content=\"0; url=" + Capture("20010401000000", "new.html") + "\">",
                            "moved"));
    server.AddPage(Capture("20010401000000", "new.html"),
                   Archived("", "<a href=\"" + Capture("20010401000000", "new.mid") + "\">New</a>"));
    server.AddPage(Capture("20010305123456", "moved.mid"),
                   Archived("", "<p>Got an HTTP 302 response at crawl time</p><a href=\"" +
                                    Capture("20010305123456", "real.mid") + "\">Impatient?</a>"));
    for (const auto& [stamp, name, note] :
         std::vector<std::tuple<std::string, std::string, int>>{{"20010305123456id_", "akatonbo.mid", 0x40},
                                                                {"20010305123456", "akatonbo.mid", 0x40},
                                                                {"20010305123500im_", "furusato.mid", 0x41},
                                                                {"20010401000000", "new.mid", 0x42},
                                                                {"20010305123456", "real.mid", 0x43}})
        server.AddPage(Capture(stamp, name), FixtureSongBytes(static_cast<unsigned char>(note)), 200, "audio/midi");

    Search({server.Url(Capture("20010305123456", ""))});

    std::map<std::string, int> requests;
    for (const FixtureServer::Request& request : server.Requests())
        ++requests[request.path];
    const std::string midi = Capture("20010305123456", "midi.html");
    EXPECT_EQ(requests, (std::map<std::string, int>{
                            {"/robots.txt", 1},
                            {Capture("20010305123456", ""), 1},
                            {midi, 1},
                            {Capture("20020101000000", "midi.html"), 1},
                            {Capture("20010305123456", "more.html"), 1},
                            {Capture("20010305123456id_", "akatonbo.mid"), 1},
                            {Capture("20010305123456im_", "furusato.mid"), 1},
                            {Capture("20010305123500im_", "furusato.mid"), 1},
                            {Capture("2001", "old.html"), 1},
                            {Capture("20010401000000", "old.html"), 1},
                            {Capture("20010401000000", "new.html"), 1},
                            {Capture("20010401000000", "new.mid"), 1},
                            {Capture("20010305123456", "moved.mid"), 1},
                            {Capture("20010305123456", "gone.mid"), 1},
                            {Capture("20010305123456", "real.mid"), 1},
                        }));
    std::vector<std::string> found = window.Lines(IDC_FOUND_LIST);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Furusato", "New", "moved", "赤とんぼ"}));
    EXPECT_FALSE(ReadFileBytes(directory.File("0000_akatonbo.mid")).empty());
    const std::string catalogue = ReadFileBytes(directory.File("DownloadList.txt"));
    EXPECT_NE(catalogue.find("," + server.Url(Capture("20010305123456id_", "akatonbo.mid")) + "\r\n"),
              std::string::npos)
        << catalogue;
    EXPECT_EQ(window.GetText(IDC_STATUS), "URLを全て処理しました。");
}

}  // namespace
