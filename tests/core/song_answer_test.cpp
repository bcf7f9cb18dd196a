// Page URLs that answer with a song: known by their headers or their first bytes, kept as a
// download is, and never read as a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/Catalogue.h"
#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "crawler/PageFetch.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"
#include "textutil/ContentDisposition.h"

namespace {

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

TEST_F(SongAnswerTest, ASongAnsweringAPageUrlIsKeptAndNotReadAsAPage)
{
    const std::string song = FixtureSongBytes(0x40);
    const SmfBytes riff = RiffMidi({RiffChunk("data", SmfFile(0, 96, {EndOfTrack}))});
    server.AddAttachment("/download.php", song, "audio/midi", "attachment; filename=\"etude.mid\"");
    server.AddAttachment("/get", FixtureSongBytes(0x41), "application/octet-stream",
                         "attachment; filename*=UTF-8''%E7%B7%B4%E7%BF%92.MID");
    server.AddPage("/tune.cgi", FixtureSongBytes(0x42), 200, "Audio/X-MIDI; charset=x");
    server.AddPage("/sniffed.html", std::string(riff.begin(), riff.end()), 200, "text/html");
    const struct {
        std::string path;
        std::string name;   // saved as 000N_name
        std::string catalogued;
    } cases[] = {
        {"/download.php?id=7", "etude.mid", server.Url("/download.php?id=7") + "#etude.mid"},
        {"/get", "練習.MID", server.Url("/get") + "#練習.MID"},
        {"/tune.cgi", "tune.cgi", server.Url("/tune.cgi")},
        {"/sniffed.html", "sniffed.html", server.Url("/sniffed.html")},
    };
    std::string catalogue;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string url = server.Url(cases[i].path);
        SCOPED_TRACE(url);
        const size_t statusesBefore = window.TextsSet(IDC_STATUS).size();
        EXPECT_EQ(FetchPage(url.c_str()), HttpComplete);
        EXPECT_EQ(PageLength, 0u);
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        EXPECT_EQ(std::vector<std::string>(statuses.begin() + static_cast<long>(statusesBefore), statuses.end()),
                  (std::vector<std::string>{url + "の読み込み中です。", url + "を読み込みました。"}));
        const std::string saved = "000" + std::to_string(i) + "_" + cases[i].name;
        EXPECT_FALSE(ReadFileBytes(directory.File(saved)).empty()) << saved;
        catalogue += "000" + std::to_string(i) + "," + cases[i].name + "," + cases[i].catalogued + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(directory.File("0000_etude.mid")), song);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), catalogue);
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"etude.mid", "練習.MID", "tune.cgi", "sniffed.html"}));
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
    EXPECT_TRUE(window.Messages().empty());

    // After a restart each is found again under its own name and counts as held.
    ReadCatalogue();
    EXPECT_EQ(FoundCount.load(), 4);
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
