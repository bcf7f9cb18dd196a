// SPDX-License-Identifier: GPL-3.0-or-later
// The page step of a search: the links a browser follows, resolved as it resolves them;
// pages offered to the stock list, MIDI files downloaded once a run and catalogued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageBodies.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/urls/UrlResolve.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

class LinkExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCrawlLists();
        CaptureWorkingDirectory();
        g_searching.store(1);
        SetPageUrl("http://host/dir/a.html");
    }

    // As the search loop leaves them after the fetch of the page that came from url.
    void SetPageUrl(const std::string& url)
    {
        std::strcpy(CurrentUrl, url.c_str());
        std::strcpy(CurrentRequest, url.c_str());
        PageUrl[0] = '\0';
        PageRefresh[0] = '\0';
        ComputeBaseDirectory(CurrentUrl);
    }

    static void LoadPage(const std::string& text)
    {
        std::memset(PageBuffer, 0, PageBufferSize);
        std::memcpy(PageBuffer, text.data(), text.size());
        PageLength = static_cast<unsigned int>(text.size());
    }

    TempDirectory directory;
    RecordingWindow window;
};

// The markup habits of real pages: every one of these is a link a browser follows.
TEST_F(LinkExtractTest, EveryLinkToAPageIsOfferedResolved)
{
    LoadPage("<FRAMESET><FRAME SRC=menu.html><frame src='top.html'></FRAMESET>\n"
             "<A Href = sub/ TARGET=main>Sub</A> <a\nhref=\"../up/\n\">Up</a>\n"
             "<a href=\"/root.html\">Root</a> <a href=\"//other.example/x\">Other</a>\n"
             "<a href=\"../../../../j.html\">Javadoc</a> <a href=\"p.cgi?a=1&amp;b=2#frag\">P</a>\n"
             "<iframe src=\"news.html\"></iframe> <map><area href=\"map.html\" alt=\"Map\"></map>\n"
             "<A HREF=\"HTTP://HOST:80/dir/./same.html\">Same</A>\n");

    ProcessPage();

    EXPECT_EQ(Sorted(StockUrls()),
              Sorted({"http://host/dir/menu.html", "http://host/dir/top.html", "http://host/dir/sub/",
                      "http://host/up/", "http://host/root.html", "http://other.example/x",
                      "http://host/j.html", "http://host/dir/p.cgi?a=1&b=2", "http://host/dir/news.html",
                      "http://host/dir/map.html", "http://host/dir/same.html"}));
    EXPECT_TRUE(window.Calls().empty());
}

TEST_F(LinkExtractTest, WhatLeadsToNoPageIsNotOffered)
{
    LoadPage("<a href=\"mailto:a@host\">Mail</a> <a href=\"JavaScript:void(0)\">JS</a>"
             "<a href=\"data:text/html,x\">Data</a> <a href=\"ftp://host/f\">FTP</a>"
             "<a href=\"http://\">Empty host</a> <link href=\"style.css\"> <a name=\"top\">Top</a>"
             "<bgsound src=\"loop.wav\"> <embed src=\"movie.swf\"> <img src=\"p.html\">"
             "<!-- <a href=\"old.html\">old</a> --> <script>'<a href=\"js.html\">'</script>"
             "<a href=\"" + std::string(300, 'x') + "\">Long</a>");

    ProcessPage();

    EXPECT_TRUE(StockUrls().empty());
    EXPECT_TRUE(window.Calls().empty());   // no message, not even for the long link
}

// Links before a base href resolve against the page, those after against the base, whose
// directory scores them from then on.
TEST_F(LinkExtractTest, ABaseHrefSetsTheBaseForTheLinksAfterIt)
{
    LoadPage("<a href=\"before.html\">B</a> <base href=\"../other/sub/\">"
             "<a href=\"after.html\">A</a> <base href=\"http://third/\"> <a href=\"last.html\">L</a>");

    ProcessPage();

    EXPECT_EQ(Sorted(StockUrls()), Sorted({"http://host/dir/before.html",
                                           "http://host/other/sub/after.html",
                                           "http://host/other/sub/last.html"}));
    EXPECT_STREQ(BaseDirectory, "http://host/other/sub/");
}

// A page is read up to its limit: links far past a megabyte count, a tag the cut crosses
// does not.
TEST_F(LinkExtractTest, ABigPageIsReadToItsCut)
{
    std::string page = "<a href=\"first.html\">F</a>";
    while (page.size() < PageBufferSize - 200)
        page += "<!-- an index of many songs -->";
    page.resize(PageBufferSize - 100, ' ');
    page += "<a href=\"last.html\">L</a>";
    page.resize(PageBufferSize - 20, ' ');
    page += "<a href=\"crossing.html\">C</a>";
    page.resize(PageBufferSize);
    page.back() = '\0';   // as the fetch leaves a body of the buffer's size or more
    LoadPage(page);

    ProcessPage();

    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://host/dir/first.html",
                                                      "http://host/dir/last.html"}));
}

// A page reached through a redirect resolves its links against where it came from.
TEST_F(LinkExtractTest, TheFinalUrlIsTheBase)
{
    SetPageUrl("http://host/old.html");
    std::strcpy(PageUrl, "http://host/moved/index.html");
    ComputeBaseDirectory(PageUrl);
    LoadPage("<a href=\"b.html\">B</a>");

    ProcessPage();

    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://host/moved/b.html"});
}

TEST_F(LinkExtractTest, APageWithoutLinksStillSortsTheStock)
{
    AppendStock("http://host/dir/low.html", 0);
    AppendStock("http://other/midi/high.html", 4);
    LoadPage("no links here");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://other/midi/high.html",
                                                     "http://host/dir/low.html"}));
}

class LinkExtractDownloadTest : public LinkExtractTest {
protected:
    void SetUp() override
    {
        LinkExtractTest::SetUp();
        SetPageUrl(server.Url("/music/"));
        for (int i = 0; i < 6; ++i)
            server.AddPage("/music/" + std::string(1, static_cast<char>('a' + i)) + ".mid",
                           FixtureSongBytes(static_cast<unsigned char>(0x3C + i)), 200, "audio/midi");
        server.AddPage("/music/dl.cgi", FixtureSongBytes(0x50), 200, "audio/midi");
    }

    std::string Url(const std::string& path) { return server.Url(path); }

    FixtureServer server;
};

// Every kind of link may name a MIDI file; each is downloaded and catalogued under its
// text, its image's alt, or its file name, in page order, and none joins the stock list.
TEST_F(LinkExtractDownloadTest, MidiLinksOfEveryKindAreDownloadedAndNeverQueued)
{
    LoadPage("<a href=a.mid><font color=red><b>Song</b> A</font></a>"
             "<BGSOUND SRC=\"b.mid\" LOOP=INFINITE>"
             "<embed src='c.mid' hidden=true>"
             "<a href=\"d.mid\"><img src=\"note.gif\" alt=\"Note D\"></a>"
             "<map><area href=\"e.mid\" alt=\"Area E\"></map>"
             "<a href=\"dl.cgi?file=f.MID&amp;mode=1\">F</a>"
             "<a href=\"next.html\">Next</a>");

    ProcessPage();

    const std::vector<std::string> titles = {"Song A", "b.mid", "c.mid", "Note D", "Area E", "F"};
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), titles);
    ASSERT_EQ(FoundCount.load(), 6);
    EXPECT_STREQ(FoundAt(5).url, Url("/music/dl.cgi?file=f.MID&mode=1").c_str());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song A," + Url("/music/a.mid") + "\r\n0001,b.mid," + Url("/music/b.mid") +
                  "\r\n0002,c.mid," + Url("/music/c.mid") + "\r\n0003,Note D," + Url("/music/d.mid") +
                  "\r\n0004,Area E," + Url("/music/e.mid") + "\r\n0005,F," +
                  Url("/music/dl.cgi?file=f.MID&mode=1") + "\r\n");
    EXPECT_EQ(ReadFileBytes(directory.File("0000_a.mid")), FixtureSongBytes(0x3C));
    EXPECT_EQ(StockUrls(), std::vector<std::string>{Url("/music/next.html")});
    EXPECT_TRUE(window.Messages().empty());
}

// The songs a page's scripts and players name are downloaded like its links; a script's
// other strings, and its pages, are not followed.
TEST_F(LinkExtractDownloadTest, ScriptAndPlayerLinksAreDownloadedOnly)
{
    LoadPage("<script>window.open('a.mid'); location.href = 'other.html';"
             "document.write('<a href=\\\"b.mid\\\">B</a>')</script>"
             "<a href=\"javascript:void(0)\" onclick=\"play('c.mid')\">Song C</a>"
             "<object data=\"d.mid\"></object>"
             "<object classid=\"clsid:x\"><param name=\"FileName\" value=\"e.mid\"></object>");

    ProcessPage();

    EXPECT_EQ(window.Lines(IDC_FOUND_LIST),
              (std::vector<std::string>{"a.mid", "b.mid", "Song C", "d.mid", "e.mid"}));
    EXPECT_TRUE(StockUrls().empty());
    EXPECT_EQ(ReadFileBytes(directory.File("0002_c.mid")), FixtureSongBytes(0x3E));
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")).find("0005,"), std::string::npos);
    EXPECT_TRUE(window.Messages().empty());
}

// A title is converted into UTF-8 from the charset the page was read by, the HTTP header's
// when the page declares none itself, and shown, catalogued and kept in the stock list so.
TEST_F(LinkExtractDownloadTest, TitlesAreKeptInUtf8FromTheCharsetThePageWasReadBy)
{
    const std::string sakura = "\xa4\xb5\xa4\xaf\xa4\xe9";              // さくら in EUC-JP
    const std::string furusato = "\xa4\xd5\xa4\xeb\xa4\xb5\xa4\xc8";   // ふるさと
    std::strcpy(PageContentType, "text/html; charset=EUC-JP");
    LoadPage("<a href=a.mid>" + sakura + "</a> <a href=next.html>" + furusato + "</a>");

    ProcessPage();

    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"さくら"});
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), "0000,さくら," + Url("/music/a.mid") + "\r\n");
    ASSERT_EQ(StockCount.load(), 1);
    EXPECT_STREQ(StockList[0].title, "ふるさと");
}

// A refresh, the Refresh header's first, is a link as a frame is: a song downloaded and
// titled by its file name, a page offered without a title. One to the page itself is no link.
TEST_F(LinkExtractDownloadTest, ARefreshLeadsOnAsAFrameDoes)
{
    std::strcpy(PageRefresh, "0; url=header.html");
    LoadPage("<meta http-equiv=refresh content=\"0; url=a.mid\">"
             "<meta http-equiv=refresh content=\"1; url=./\">"
             "<meta http-equiv=refresh content=\"2; url=" + Url("/music/#top") + "\">"
             "<meta http-equiv=refresh content=\"3; URL='next.html'\">");

    ProcessPage();

    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"a.mid"});
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{Url("/music/header.html"), Url("/music/next.html")}));
    for (int i = 0; i < StockCount.load(); ++i)
        EXPECT_EQ(StockList[i].title, nullptr);
}

// A text that two or more URLs of the page carry, such as a library's "ダウンロード" beside
// every song, titles none of them: a song is titled by its file name, a page by nothing.
// A URL linked twice, or the page itself, does not share a text; texts are compared whole,
// after the text rules.
TEST_F(LinkExtractDownloadTest, ALinkTextThatTwoUrlsCarryTitlesNone)
{
    const std::string longText(300, 'x');
    LoadPage("<a href=a.mid>ダウンロード</a> <a href=b.mid><img src=dl.gif alt=\"ダウンロード\"></a>"
             "<a href=list.html?p=2>ダウンロード</a>"
             "<a href=c.mid>Song C</a> <a href=c.mid>Song C</a>"
             "<a href=d.mid>Here</a> <a href=./>Here</a> <a href=\"#top\">Here</a>"
             "<a href=e.mid> Same&#32;  text</a> <a href=next.html>Same\ntext</a>"
             "<a href=f.mid>" + longText + "F</a> <a href=dl.cgi?file=g.mid>" + longText + "G</a>");

    ProcessPage();

    EXPECT_EQ(window.Lines(IDC_FOUND_LIST),
              (std::vector<std::string>{"a.mid", "b.mid", "Song C", "Here", "e.mid", std::string(255, 'x'),
                                        std::string(255, 'x')}));
    int untitled = 0;
    for (int i = 0; i < StockCount.load(); ++i) {
        const std::string url = StockList[i].url;
        if (url == Url("/music/list.html?p=2") || url == Url("/music/next.html")) {
            EXPECT_EQ(StockList[i].title, nullptr) << url;
            ++untitled;
        }
    }
    EXPECT_EQ(untitled, 2);
    const std::string catalogue = ReadFileBytes(directory.File("DownloadList.txt"));
    EXPECT_EQ(catalogue.substr(0, catalogue.find("\r\n")), "0000,a.mid," + Url("/music/a.mid"));
}

// Met again, on the same page or another, whatever came of it, a MIDI URL is not fetched
// again, and says nothing.
TEST_F(LinkExtractDownloadTest, AMidiUrlIsFetchedOnceARun)
{
    LoadPage("<a href=\"a.mid\">A</a> <a href=\"gone.mid\">Gone</a> <a href=\"a.mid\">A again</a>");
    ProcessPage();
    const std::size_t statuses = window.TextsSet(IDC_STATUS).size();

    SetPageUrl(Url("/music/other.html"));
    LoadPage("<bgsound src=\"a.mid\"> <a href=\"gone.mid\">Gone</a>");
    ProcessPage();

    EXPECT_EQ(server.RequestCount("/music/a.mid"), 1);
    EXPECT_EQ(server.RequestCount("/music/gone.mid"), 1);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).size(), statuses);
    EXPECT_EQ(FoundCount.load(), 1);
}

// After a stop request the page's links to pages are still offered; no MIDI file is
// downloaded, and one not downloaded is fetched by a later search.
TEST_F(LinkExtractDownloadTest, AStopRequestEndsTheDownloadsButNotTheLinks)
{
    g_searching.store(0);
    LoadPage("<a href=\"first.html\"> <a href=\"a.mid\">A</a> <a href=\"second.html\"> "
             "<frame src=\"f.html\">");
    ProcessPage();
    EXPECT_EQ(Sorted(StockUrls()),
              Sorted({Url("/music/first.html"), Url("/music/second.html"), Url("/music/f.html")}));
    EXPECT_TRUE(server.Requests().empty());

    g_searching.store(1);
    ProcessPage();
    EXPECT_EQ(server.RequestCount("/music/a.mid"), 1);
    EXPECT_EQ(FoundCount.load(), 1);
}

TEST_F(LinkExtractDownloadTest, ARobotsTxtRuleKeepsAMidiFileOut)
{
    server.AddPage("/robots.txt", "User-agent: *\nDisallow: /music/private/\n", 200, "text/plain");
    server.AddPage("/music/private/p.mid", FixtureSongBytes(0x60));
    LoadPage("<a href=\"private/p.mid\">P</a> <a href=\"a.mid\">A</a>");

    ProcessPage();

    EXPECT_EQ(server.RequestCount("/music/private/p.mid"), 0);
    EXPECT_EQ(server.RequestCount("/robots.txt"), 1);
    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        Url("/music/private/p.mid") + "はrobots.txtにより除外されました。"),
              statuses.end());
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"A"});
}

TEST_F(LinkExtractDownloadTest, AFailedDownloadIsNeitherCataloguedNorQueued)
{
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/dead.mid";
    LoadPage("<a href=\"" + dead + "\">Dead</a> <a href=\"gone.mid\">Gone</a>");
    ProcessPage();
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_TRUE(window.Lines(IDC_FOUND_LIST).empty());
    EXPECT_TRUE(StockUrls().empty());
}

// An HTML page at a MIDI link ("click here to download", a web archive's notice of a
// redirect) is no song, but it is read at once as a page: its songs come next, before the
// rest of the page's, each of its links titled by the MIDI link's title, and its URL is
// visited. One it leads to in turn is read too.
TEST_F(LinkExtractDownloadTest, AnHtmlPageAtAMidiLinkIsReadAtOnceAsAPage)
{
    const std::string notice = "<p>Got an HTTP 302 response at crawl time</p>"
                               "<a href=\"2/get.mid\">Redirecting to...</a> <a href=\"more.html\">More</a>";
    server.AddRedirect("/music/get.mid", "/archive/notice.html");
    server.AddPage("/archive/notice.html", notice);
    server.AddPage("/archive/2/get.mid", "<a href=\"/music/c.mid\">click here to download</a>");
    LoadPage("<a href=\"get.mid\">Etude</a> <a href=\"b.mid\">B</a>");

    ProcessPage();

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    for (const std::string& link : {Url("/music/get.mid"), Url("/archive/2/get.mid")})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), link + "はMIDIファイルではありません。"),
                  statuses.end())
            << link;
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT),
              (std::vector<std::string>{notice, "<a href=\"/music/c.mid\">click here to download</a>"}));
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"Etude", "B"}));
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Etude," + Url("/music/c.mid") + "\r\n0001,B," + Url("/music/b.mid") + "\r\n");
    ASSERT_EQ(StockUrls(), std::vector<std::string>{Url("/archive/more.html")});
    EXPECT_STREQ(StockList[0].title, "Etude");
    EXPECT_EQ(NotVisited(Url("/archive/notice.html").c_str()), 0);
    EXPECT_EQ(NotVisited(Url("/archive/2/get.mid").c_str()), 0);
    EXPECT_STREQ(BaseDirectory, Url("/music/").c_str());
}

// Only a 2xx text/html answer is read, and only once a run: not one whose URL is visited;
// one whose body was read before is shown and visited but offers nothing.
TEST_F(LinkExtractDownloadTest, AnAnswerIsReadAsAPageOnlyWhenItIsANewHtmlPage)
{
    const std::string links = "<a href=\"/offered.html\">O</a> <a href=\"/music/a.mid\">A</a>";
    server.AddPage("/music/missing.mid", links, 404);
    server.AddPage("/music/plain.mid", links, 200, "text/plain");
    server.AddPage("/music/seen.mid", links);
    server.AddRedirect("/music/same.mid", "/same.html");
    server.AddPage("/same.html", links);
    char key[TextBufferSize];
    std::strcpy(key, Url("/music/seen.mid").c_str());
    AppendVisited(key);
    ASSERT_TRUE(MeetPageBody(links.data(), links.size(), Url("/read-before.html").c_str()));
    LoadPage("<a href=\"missing.mid\">M</a> <a href=\"plain.mid\">P</a> <a href=\"seen.mid\">S</a>"
             "<a href=\"same.mid\">Same</a>");

    ProcessPage();

    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    for (const char* path : {"/music/missing.mid", "/music/plain.mid", "/music/seen.mid", "/music/same.mid"})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), Url(path) + "はMIDIファイルではありません。"),
                  statuses.end())
            << path;
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT), std::vector<std::string>{links});
    EXPECT_EQ(NotVisited(Url("/same.html").c_str()), 0);
    EXPECT_TRUE(StockUrls().empty());
    EXPECT_EQ(server.RequestCount("/music/a.mid"), 0);
    EXPECT_EQ(FoundCount.load(), 0);
}

}  // namespace
