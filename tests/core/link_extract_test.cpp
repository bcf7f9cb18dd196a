#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/UrlResolve.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"

namespace {

class LinkExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCrawlLists();
        CaptureWorkingDirectory();
        g_searching.store(1);
        SetPageUrl("http://host/dir/a.html");
    }

    void SetPageUrl(const std::string& url)
    {
        std::strcpy(CurrentUrl, url.c_str());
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

TEST_F(LinkExtractTest, AnchorLinksComeFirstThenFrameLinks)
{
    LoadPage("<frameset><frame src=\"f1.html\"><FRAME SRC=\"f2.html\"></frameset>"
             "<a href=\"b.html\">B</a> <A HREF=\"sub/\">Sub</A> <a href=\"../up/\">Up</a>");

    ProcessPage();

    // Page order, anchors before frames; the close's sort puts the one link outside the
    // page's directory (score 1, the others 0) first.
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://host/up/",
                                                     "http://host/dir/b.html",
                                                     "http://host/dir/sub/",
                                                     "http://host/dir/f1.html",
                                                     "http://host/dir/f2.html"}));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(LinkExtractTest, OnlyTheExactDoubleQuotedFormsAreLinks)
{
    LoadPage("<a Href=\"w.html\"> <a href = \"x.html\"> <a href='y.html'> <a href=z.html>"
             "<frame SRC=\"f.html\"> <Frame Src=\"g.html\"> <frame  src=\"h.html\">");
    ProcessPage();
    EXPECT_TRUE(StockUrls().empty());
}

TEST_F(LinkExtractTest, MailLinksAreSkippedWhereverTheMarkerStands)
{
    LoadPage("<a href=\"mailto:a@host\"> <a href=\"contact Mailto:b@host\"> "
             "<a href=\"MAILTO:c@host\"> <a href=\"mAilto:d.html\"> <frame src=\"mailto:f\">");
    ProcessPage();
    EXPECT_TRUE(StockUrls().empty());   // every other spelling is dropped as another scheme
    EXPECT_EQ(IsMailLink("x mailto:"), 1);
    EXPECT_EQ(IsMailLink("Mailto:"), 1);
    EXPECT_EQ(IsMailLink("MailTo:"), 0);
    EXPECT_EQ(IsMailLink(""), 0);
}

TEST_F(LinkExtractTest, AnEmptyValueIsThePageItself)
{
    LoadPage("<a href=\"\">here</a>");
    ProcessPage();
    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://host/dir/a.html"});
}

TEST_F(LinkExtractTest, AnUnclosedAnchorEndsPhaseOneButFramesAreStillFound)
{
    LoadPage("<frame src=\"f.html\"> <a href=\"b.html\">B</a> <a href=\"never closed");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://host/dir/b.html",
                                                     "http://host/dir/f.html"}));
}

TEST_F(LinkExtractTest, TheNextSearchStartsAtTheLinksFirstCharacter)
{
    // The second href=" begins inside the first value, before its closing quote.
    LoadPage("<a href=\"q.html?href=\"inner.html\">");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://host/dir/q.html?href=",
                                                     "http://host/dir/inner.html"}));
}

TEST_F(LinkExtractTest, ALinkTooLongIsOfferedEmptyWithTheStatusMessage)
{
    LoadPage("<a href=\"" + std::string(256, 'x') + "\">long</a>");
    ProcessPage();
    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://host/dir/a.html"});
    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              std::vector<std::string>{"256文字以上の長さの言葉が含まれていました。"});
}

TEST_F(LinkExtractTest, TheScanEndsAtPageLength)
{
    LoadPage("<a href=\"in.html\"> <a href=\"out.html\">");
    PageLength = 20;
    ProcessPage();
    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://host/dir/in.html"});
}

TEST_F(LinkExtractTest, APageWithoutLinksStillSortsTheStock)
{
    AppendStock("http://host/dir/low.html", 0);
    AppendStock("http://other/midi/high.html", 4);
    LoadPage("no links here");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://other/midi/high.html",
                                                     "http://host/dir/low.html"}));
    EXPECT_TRUE(window.Messages().empty());
}

class LinkExtractDownloadTest : public LinkExtractTest {
protected:
    void SetUp() override
    {
        LinkExtractTest::SetUp();
        SetPageUrl(server.Url("/music/index.html"));
        server.AddPage("/music/a.mid", FixtureSongBytes());
        server.AddPage("/music/b.mid", FixtureSongBytes(0x40));
    }

    std::string Url(const std::string& path) { return server.Url(path); }

    FixtureServer server;
};

// After a stop request every link of the page is still offered, but nothing is downloaded.
TEST_F(LinkExtractDownloadTest, AStopRequestEndsTheDownloadsButNotTheLinks)
{
    g_searching.store(0);
    LoadPage("<a href=\"first.html\"> <a href=\"a.mid\">A</a> <a href=\"second.html\"> "
             "<frame src=\"f1.html\"> <frame src=\"f2.html\">");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{Url("/music/first.html"), Url("/music/a.mid"),
                                                     Url("/music/second.html"),
                                                     Url("/music/f1.html"), Url("/music/f2.html")}));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_TRUE(window.TextsSet(IDC_STATUS).empty());
}

TEST_F(LinkExtractDownloadTest, TwoMidiLinksAreCataloguedInPageOrder)
{
    LoadPage("<a href=\"a.mid\">Song A</a> <a href=\"b.mid\">Song B</a>");

    ProcessPage();

    EXPECT_EQ(ReadFileBytes(directory.File("0000_a.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("0001_b.mid")), FixtureSongBytes(0x40));
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song A," + Url("/music/a.mid") + "\r\n0001,Song B," + Url("/music/b.mid") +
                  "\r\n");
    ASSERT_EQ(FoundCount.load(), 2);
    EXPECT_STREQ(FoundAt(0).url, Url("/music/a.mid").c_str());
    EXPECT_STREQ(FoundAt(0).title, "Song A");
    EXPECT_EQ(FoundAt(1).number, 1);
    EXPECT_STREQ(FoundAt(1).title, "Song B");
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"Song A", "Song B"}));
    EXPECT_EQ(window.TextsSet(IDC_FOUND_COUNT), (std::vector<std::string>{"1", "2"}));
    // Downloaded links are offered to the stock list like any other.
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{Url("/music/a.mid"), Url("/music/b.mid")}));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(LinkExtractDownloadTest, TheTitleRunsFromTheTagsEndToTheNextTag)
{
    LoadPage("<a href=\"a.mid\"><b>Bold</b></a> <a href=\"b.mid\" class=\"x\">Line\r\nbreak, "
             "comma</a>");
    ProcessPage();
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"", "Linebreak, comma"}));
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,," + Url("/music/a.mid") + "\r\n0001,Linebreak, comma," +
                  Url("/music/b.mid") + "\r\n");
}

TEST_F(LinkExtractDownloadTest, AMidiLinkWithoutATagEndHasAnEmptyTitle)
{
    LoadPage("text <a href=\"a.mid\" never closed");
    ProcessPage();
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{""});
}

TEST_F(LinkExtractDownloadTest, AfterADownloadTheNextSearchStartsAtTheTagEnd)
{
    // The href=" inside the downloaded link's tag is passed over; a page link's is not.
    LoadPage("<a href=\"a.mid\" data-x=href=\"skipped.html\">A</a>"
             "<a href=\"p.html\" data-x=href=\"seen.html\">P</a>");
    ProcessPage();
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{Url("/music/a.mid"), Url("/music/p.html"),
                                                     Url("/music/seen.html")}));
}

TEST_F(LinkExtractDownloadTest, AFailedDownloadIsQueuedButNotCatalogued)
{
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/dead.mid";
    LoadPage("<a href=\"" + dead + "\">Dead</a>");
    ProcessPage();
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_TRUE(window.Lines(IDC_FOUND_LIST).empty());
    EXPECT_EQ(StockUrls(), std::vector<std::string>{dead});
}

}  // namespace
