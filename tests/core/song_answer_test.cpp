// SPDX-License-Identifier: GPL-3.0-or-later
// Page URLs that answer with a song: known by their headers or their first bytes, kept as a
// download is, and never read as a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "collect/Catalogue.h"
#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/urls/UrlResolve.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"
#include "textutil/ContentDisposition.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

const char sakuraShiftJis[] = "\x82\xb3\x82\xad\x82\xe7";   // さくら

TEST(ContentDisposition, GivesTheFileNamesLastComponent)
{
    const struct {
        const char* header;
        const char* name;   // "" for none
    } cases[] = {
        {"attachment; filename=\"etude.mid\"", "etude.mid"},
        {"inline;FILENAME=song.MID", "song.MID"},
        {"attachment; filename = plain name.mid ; size=3", "plain name.mid"},
        {"attachment; filename=\"a \\\"quoted\\\" name.mid\"", "a \"quoted\" name.mid"},
        {"attachment; filename=\"semi;colon.mid\"; x=1", "semi;colon.mid"},
        {"attachment; filename=\"dir/sub\\\\last.mid\"", "last.mid"},
        {"attachment; filename=\"..\\\\..\\\\evil.mid\"", "evil.mid"},
        {"attachment; filename=%E7%B7%B4.mid", "%E7%B7%B4.mid"},
        {"attachment; filename=\"fallback.mid\"; filename*=UTF-8''%E7%B7%B4%E7%BF%92.mid", "練習.mid"},
        {"attachment; filename*=utf-8'ja'%E6%9B%B2.mid; filename=later.mid", "曲.mid"},
        {"attachment; filename*=ISO-8859-1''caf%E9.mid", "café.mid"},
        {"attachment; filename*=UTF-8''%FF.mid; filename=kept.mid", "kept.mid"},
        {"attachment; filename*=UTF-8''%G1.mid; filename=kept.mid", "kept.mid"},
        {"attachment; filename*=Shift_JIS''%82%A0.mid; filename=kept.mid", "kept.mid"},
        {"attachment; filename=\"dir/\"", ""},
        {"attachment; filename=\"\"", ""},
        {"attachment", ""},
        {"filename=no-type.mid", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        char name[256];
        EXPECT_EQ(DispositionFileName(c.header, name, sizeof name), c.name[0] != '\0') << c.header;
        EXPECT_STREQ(name, c.name) << c.header;
    }
}

class SongAnswerTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureWorkingDirectory(); }

    TempDirectory directory;
    RecordingWindow window;
    FixtureServer server;
};

// Typed URLs have no link title: each is titled by its Content-Disposition name, else its
// file name, decoded by what it holds; a link's title wins over both. The catalogue holds
// each title in UTF-8, as the found list shows it.
TEST_F(SongAnswerTest, ASongAnsweringAPageUrlIsKeptAndNotReadAsAPage)
{
    const std::string song = FixtureSongBytes(0x40);
    const SmfBytes riff = RiffMidi({RiffChunk("data", SmfFile(0, 96, {EndOfTrack}))});
    server.AddAttachment("/download.php", song, "audio/midi", "attachment; filename=\"etude.mid\"");
    server.AddAttachment("/get", FixtureSongBytes(0x41), "application/octet-stream",
                         "attachment; filename*=UTF-8''%E7%B7%B4%E7%BF%92.MID");
    server.AddPage("/tune.cgi", FixtureSongBytes(0x42), 200, "Audio/X-MIDI; charset=x");
    server.AddPage("/sniffed.html", std::string(riff.begin(), riff.end()), 200, "text/html");
    server.AddAttachment("/linked.php", FixtureSongBytes(0x43), "audio/midi", "attachment; filename=linked.mid");
    server.AddPage("/linked.cgi", FixtureSongBytes(0x44), 200, "audio/midi");
    server.AddAttachment("/sjis.php", FixtureSongBytes(0x48), "audio/midi",
                         "attachment; filename=\"\x97\xfb\x8f\x4b\x8b\xc8.mid\"");   // 練習曲.mid in Shift_JIS
    const struct {
        std::string path;
        std::string name;   // saved as 000N_name
        std::string catalogued;
        std::string linkTitle;   // "" for a typed URL
        std::string shown;
    } cases[] = {
        {"/download.php?id=7", "etude.mid", server.Url("/download.php?id=7") + "#etude.mid", "", "etude.mid"},
        {"/get", "練習.MID", server.Url("/get") + "#練習.MID", "", "練習.MID"},
        {"/tune.cgi", "tune.cgi", server.Url("/tune.cgi"), "", "tune.cgi"},
        {"/sniffed.html", "sniffed.html", server.Url("/sniffed.html"), "", "sniffed.html"},
        {"/linked.php", "linked.mid", server.Url("/linked.php") + "#linked.mid", "さくら", "さくら"},
        {"/linked.cgi", "linked.cgi", server.Url("/linked.cgi"), "Song ソ", "Song ソ"},
        {"/sjis.php", "\x97\xfb\x8f\x4b\x8b\xc8.mid", server.Url("/sjis.php") + "#\x97\xfb\x8f\x4b\x8b\xc8.mid", "",
         "練習曲.mid"},
    };
    std::string catalogue;
    std::vector<std::string> shown;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string url = server.Url(cases[i].path);
        SCOPED_TRACE(url);
        const size_t statusesBefore = window.TextsSet(IDC_STATUS).size();
        EXPECT_EQ(FetchPage(url.c_str(), cases[i].linkTitle.c_str()), HttpComplete);
        EXPECT_EQ(PageLength, 0u);
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        EXPECT_EQ(std::vector<std::string>(statuses.begin() + static_cast<long>(statusesBefore), statuses.end()),
                  (std::vector<std::string>{url + "の読み込み中です。", url + "を読み込みました。"}));
        const std::string saved = "000" + std::to_string(i) + "_" + cases[i].name;
        EXPECT_FALSE(ReadFileBytes(directory.File(saved)).empty()) << saved;
        catalogue += "000" + std::to_string(i) + "," + cases[i].shown + "," + cases[i].catalogued + "\r\n";
        shown.push_back(cases[i].shown);
    }
    EXPECT_EQ(ReadFileBytes(directory.File("0000_etude.mid")), song);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), catalogue);
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), shown);
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
    EXPECT_TRUE(window.Messages().empty());

    // After a restart each is found again under its own name and counts as held.
    ReadCatalogue();
    EXPECT_EQ(FoundCount.load(), static_cast<int>(std::size(cases)));
}

// A link's title goes with its URL into the stock list, through its sort and back from a
// pass that did not happen, to the song the URL answers with; a frame's has none, nor has a
// link with no text, whose song is then titled by its Content-Disposition name.
TEST_F(SongAnswerTest, TheStockKeepsTheTitleOfTheLinkThatOfferedAUrl)
{
    server.AddAttachment("/titled.php", FixtureSongBytes(0x45), "audio/midi", "attachment; filename=named.mid");
    server.AddAttachment("/framed.php", FixtureSongBytes(0x46), "audio/midi", "attachment; filename=framed.mid");
    server.AddAttachment("/download.php", FixtureSongBytes(0x47), "audio/midi",
                         "attachment; filename*=UTF-8''%E7%B7%B4%E7%BF%92%E6%9B%B2.mid");   // 練習曲.mid
    ResetSearchLists();
    g_searching.store(1);
    const std::string page = server.Url("/dir/index.html");
    std::strcpy(CurrentUrl, page.c_str());
    std::strcpy(CurrentRequest, page.c_str());
    PageUrl[0] = '\0';
    ComputeBaseDirectory(CurrentUrl);
    std::strcpy(PageContentType, "text/html; charset=Shift_JIS");
    const std::string links = "<frameset><frame src=/framed.php></frameset><a href=/titled.php>" +
                              std::string(sakuraShiftJis) + "</a><a href=/download.php?id=3><img src=dl.gif></a>";
    std::memcpy(PageBuffer, links.c_str(), links.size() + 1);
    PageLength = static_cast<unsigned int>(links.size());

    ProcessPage();

    ASSERT_EQ(StockCount.load(), 3);
    std::vector<std::string> shown;
    for (int turn = 0; StockCount.load() > 0; ++turn) {
        TakeNextUrl();
        if (turn == 0) {
            ReturnCurrentUrl();
            TakeNextUrl();
        }
        const bool titled = std::string(CurrentUrl) == server.Url("/titled.php");
        EXPECT_STREQ(CurrentTitle, titled ? "さくら" : "") << CurrentUrl;
        FetchPage(CurrentRequest, CurrentTitle);
    }
    g_searching.store(0);
    EXPECT_EQ(Sorted(window.Lines(IDC_FOUND_LIST)), Sorted({"framed.mid", "さくら", "練習曲.mid"}));
    const std::string catalogue = ReadFileBytes(directory.File("DownloadList.txt"));
    EXPECT_NE(catalogue.find(",さくら," + server.Url("/titled.php") + "#named.mid\r\n"),
              std::string::npos) << catalogue;
}

TEST_F(SongAnswerTest, ASongAnswerIsJudgedLikeADownload)
{
    server.AddPage("/missing.mid.php", FixtureSongBytes(), 404, "audio/midi");
    server.AddAttachment("/fake", "<html>not a song</html>", "text/html", "attachment; filename=fake.mid");
    server.AddPage("/copy", FixtureSongBytes(), 200, "audio/mid");
    server.AddPage("/again", FixtureSongBytes(), 200, "audio/mid");
    server.AddAttachment("/archive", "PK\x03\x04", "application/zip", "attachment; filename=songs.zip");
    const struct {
        const char* path;
        const char* outcome;   // after "を読み込みました。"; null when saved
    } cases[] = {
        {"/missing.mid.php", "はMIDIファイルではありません。"},
        {"/fake", "はMIDIファイルではありません。"},
        {"/copy", nullptr},
        {"/again", "は保存済みの曲と同じです。"},
    };
    for (const auto& c : cases) {
        const std::string url = server.Url(c.path);
        SCOPED_TRACE(url);
        FetchPage(url.c_str());
        EXPECT_EQ(PageLength, 0u);
        if (c.outcome)
            EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + c.outcome);
        else
            EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + "を読み込みました。");
    }
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"copy"});

    // Only MIDI answers count: a page URL answering with an archive is read as a page.
    FetchPage(server.Url("/archive").c_str());
    EXPECT_EQ(PageLength, 4u);
}

}  // namespace
