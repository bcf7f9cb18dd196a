// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "collect/CatalogueLine.h"
#include "collect/FoundList.h"
#include "collect/MidiBodyFile.h"
#include "collect/MidiDownload.h"
#include "collect/NumberedSave.h"
#include "collect/SavedNames.h"
#include "crawler/CrawlLists.h"
#include "crawler/PageFetch.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"
#include "support/TrickleServer.h"

namespace {

// DownloadMidi under the title "t": 1 when saved, 0 when not, -1 when the directory could
// not take it.
int Download(const std::string& url, int* number)
{
    const SongSave kept = DownloadMidi(url.c_str(), url.c_str(), "t", number, nullptr);
    return kept.result == SongSave::Saved ? 1 : kept.result == SongSave::NotSaved ? 0 : -1;
}

// AppendDownloadList's errno, 0 when appended.
int Append(int number, const char* title, const char* url)
{
    off_t before = 0;
    off_t after = 0;
    return AppendDownloadList(number, title, url, &before, &after);
}

// The path, or a query value (after a piece's first "=" up to "&"), ends in .mid, .midi,
// .kar or .rmi in any letter case.
TEST(IsMidiLinkTest, LooksAtTheEndOfThePathAndOfEachQueryValue)
{
    const struct {
        const char* url;
        int expected;
    } cases[] = {
        {"http://host/dir/song.mid", 1},
        {"http://host/a/b/Theme.MID", 1},
        {"http://host/a.Mid", 1},
        {"http://host/a.midi", 1},
        {"http://host/a.MIDI", 1},
        {"http://host/karaoke/x.KaR", 1},
        {"http://host/get.mid?id=3", 1},
        {"http://host/dl.cgi?file=song.MID", 1},
        {"http://host/dl?a=b.mid&c=d", 1},
        {"http://host/dl?c=d&a=b.kar", 1},
        {"http://host/dl?a=x=y.midi", 1},
        {"http://host/dl?a=b.mid&", 1},
        {"http://host/dl?song.mid", 0},
        {"http://host/dl?a=b.mid.txt", 0},
        {"http://host/dl?a=b%2Emid", 0},
        {"http://host/dl?a.mid=b", 0},
        {"http://host/x.mid/page.html", 0},
        {"http://host/.midnight/p.htm", 0},
        {"http://host/p.html#x.mid", 0},
        {"http://host/midi/", 0},
        {"http://host/a.mi", 0},
        {"http://host/canon.rmi", 1},
        {"http://host/dl?f=Canon.RMI", 1},
        {"http://host/a.rm", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMidiLink(c.url), c.expected) << c.url;
}

TEST(SavedFileNameTest, NumberUnderscoreAndLastPathComponent)
{
    const struct {
        int number;
        const char* url;
        const char* name;
    } cases[] = {
        {0, "http://host/dir/song.mid", "0000_song.mid"},
        {12, "http://host/a/b/Theme.MID", "0012_Theme.MID"},
        {3, "http://host/get.mid?id=3", "0003_get.mid?id=3"},
        {5, "http://host/dir/", "0005_"},
        {9999, "http://host/x.mid", "9999_x.mid"},
        {10000, "http://host/x.mid", "10000_x.mid"},
        {7, "song.mid", "0007_song.mid"},
    };
    for (const auto& c : cases) {
        char name[PathBufferSize];
        SavedFileName(c.number, c.url, name);
        EXPECT_STREQ(name, c.name) << c.url;
    }
}

TEST(SavedFilePathTest, OneSeparatorBetweenDirectoryAndName)
{
    const struct {
        const char* directory;
        const char* path;
    } cases[] = {
        {"/home/user/midi", "/home/user/midi/0000_song.mid"},
        {"/home/user/midi/", "/home/user/midi/0000_song.mid"},
        {"/", "/0000_song.mid"},
        {"", "0000_song.mid"},
    };
    for (const auto& c : cases) {
        std::strcpy(WorkingDirectory, c.directory);
        char path[PathBufferSize];
        SavedFilePath("0000_song.mid", path);
        EXPECT_STREQ(path, c.path) << c.directory;
    }
}

TEST(SavedFilePathTest, ALongDirectoryAndNameAreComposedInFull)
{
    const std::string directory(255, 'd');
    std::strcpy(WorkingDirectory, directory.c_str());
    const std::string url = "http://h/" + std::string(240, 'n') + ".mid";
    char name[PathBufferSize];
    SavedFileName(1, url.c_str(), name);
    char path[PathBufferSize];
    SavedFilePath(name, path);
    EXPECT_EQ(std::string(path), directory + "/0001_" + std::string(240, 'n') + ".mid");
}

class MidiDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCrawlLists();
        CaptureWorkingDirectory();
    }

    std::string DownloadList() { return ReadFileBytes(directory.File("DownloadList.txt")); }

    std::vector<std::string> DirectoryEntries() { return ::DirectoryEntries(directory.Path()); }

    TempDirectory directory;
    RecordingWindow window;
    FixtureServer server;
};

TEST_F(MidiDownloadTest, CaptureWorkingDirectoryReadsTheCurrentDirectory)
{
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    EXPECT_STREQ(WorkingDirectory, expected);
}

TEST_F(MidiDownloadTest, SavesTheBodyUnderTheNextNumber)
{
    server.AddPage("/dir/song.mid", FixtureSongBytes(), 200, "audio/midi");
    ContinueNumbersAfter(1);
    const std::string url = server.Url("/dir/song.mid");

    int number = -1;
    EXPECT_EQ(Download(url, &number), 1);

    EXPECT_EQ(number, 2);
    EXPECT_EQ(ReadFileBytes(directory.File("0002_song.mid")), FixtureSongBytes());
    EXPECT_EQ(DownloadList(), "0002,t," + url + "\r\n");
    ASSERT_EQ(FoundCount.load(), 1);
    EXPECT_EQ(FoundAt(0).number, 2);
    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              (std::vector<std::string>{url + "の読み込み中です。", url + "を読み込みました。"}));
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
    EXPECT_EQ(PageLength, 0u);
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(MidiDownloadTest, ALinkThatNamesNoMidiFileIsNotFetched)
{
    server.AddPage("/page.html", "page");
    int number = -1;
    EXPECT_EQ(Download(server.Url("/page.html"), &number), 0);
    EXPECT_EQ(Download(server.Url("/.midnight/p.htm"), &number), 0);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(window.Calls().empty());
}

// A song of many notes, as real files of several hundred KiB are.
std::string LongSong(std::size_t atLeast)
{
    SmfBytes events;
    for (unsigned long i = 0; events.size() < atLeast; ++i) {
        const unsigned char note = static_cast<unsigned char>(0x30 + i % 40);
        const SmfBytes pair = Join({VarLen(i % 97), {0x90, note, 0x50}, VarLen(24), {0x80, note, 0x00}});
        events.insert(events.end(), pair.begin(), pair.end());
    }
    events.insert(events.end(), EndOfTrack.begin(), EndOfTrack.end());
    const SmfBytes song = SmfFile(0, 96, {events});
    return std::string(song.begin(), song.end());
}

// Only a whole MIDI file of at most 16 MiB from a 2xx response is saved; for everything
// else the status line says why after "を読み込みました。", and nothing is left behind.
TEST_F(MidiDownloadTest, OnlyWholeMidiFilesAreSaved)
{
    const std::string header = std::string("MThd\0\0\0\6", 8);
    const std::string big = LongSong(300 * 1024);
    const std::string full = header + std::string(MostMidiFileBytes - header.size(), 'f');
    server.AddPage("/page.mid", "<html>a page</html>");
    server.AddPage("/short.mid", "MThd");
    server.AddPage("/header5.mid", std::string("MThd\0\0\0\5", 8) + "xxxxx");
    server.AddPage("/huge.mid", full + "!");
    server.AddPage("/full.mid", full);
    server.AddPage("/big.mid", big);
    const SmfBytes riffBytes = RiffMidi({RiffChunk("LIST", SmfBytes(3, 'l')),
                                         RiffChunk("data", SmfFile(0, 96, {EndOfTrack}))});
    const std::string riff(riffBytes.begin(), riffBytes.end());
    server.AddPage("/canon.rmi", riff);
    server.AddPage("/cut.rmi", riff.substr(0, riff.size() - 1));
    server.AddPage("/wave.rmi", "RIFF\x04\0\0\0WAVE");
    // The connection closes after 50 of the 100 bytes the headers announce.
    TrickleServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + header +
                          std::string(42, 'c'),
                      1000, 1, std::chrono::milliseconds(0));
    const char notMidi[] = "はMIDIファイルではありません。";
    const struct {
        std::string url;
        const char* outcome;   // the status after "を読み込みました。", or null when saved
        const std::string* saved;
        const char* status = "";   // after "を読み込みました。" for a final status not 2xx
    } cases[] = {
        {server.Url("/gone.mid"), notMidi, nullptr, "（HTTP 404）"},   // the server's 404 page
        {server.Url("/page.mid"), notMidi, nullptr},
        {server.Url("/short.mid"), notMidi, nullptr},
        {server.Url("/header5.mid"), notMidi, nullptr},
        {server.Url("/huge.mid"), "は大きすぎるため保存しませんでした。", nullptr},
        {cut.Url("/cut.mid"), "の読み込みに失敗しました。（通信が途中で切れました）", nullptr},
        {server.Url("/full.mid"), nullptr, &full},
        {server.Url("/big.mid"), nullptr, &big},
        {server.Url("/canon.rmi"), nullptr, &riff},
        {server.Url("/cut.rmi"), notMidi, nullptr},
        {server.Url("/wave.rmi"), notMidi, nullptr},
    };
    int savedCount = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::size_t statusesBefore = window.TextsSet(IDC_STATUS).size();
        int number = -1;
        EXPECT_EQ(Download(c.url, &number), c.saved ? 1 : 0);
        std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        statuses.erase(statuses.begin(), statuses.begin() + static_cast<long>(statusesBefore));
        std::vector<std::string> expected = {c.url + "の読み込み中です。", c.url + "を読み込みました。" + c.status};
        if (c.outcome)
            expected.push_back(c.url + c.outcome);
        EXPECT_EQ(statuses, expected);
        if (c.saved) {
            EXPECT_EQ(number, savedCount++);
            char name[PathBufferSize];
            SavedFileName(number, c.url.c_str(), name);
            EXPECT_EQ(ReadFileBytes(directory.File(name)), *c.saved);
        }
    }
    EXPECT_EQ(DirectoryEntries(),
              (std::vector<std::string>{"0000_full.mid", "0001_big.mid", "0002_canon.rmi",
                                        "DownloadList.txt"}));
    EXPECT_TRUE(window.Messages().empty());
}

// A URL the collection holds is not fetched again, silently; the same bytes under another
// URL are fetched but not saved again.
TEST_F(MidiDownloadTest, EachSongIsSavedOnce)
{
    server.AddPage("/a/song.mid", FixtureSongBytes());
    server.AddPage("/b/copy.mid", FixtureSongBytes());
    int number = -1;
    ASSERT_EQ(Download(server.Url("/a/song.mid"), &number), 1);
    const std::size_t statusesBefore = window.TextsSet(IDC_STATUS).size();

    EXPECT_EQ(Download(server.Url("/a/song.mid"), &number), 0);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).size(), statusesBefore);
    EXPECT_EQ(server.RequestCount("/a/song.mid"), 1);

    const std::string copy = server.Url("/b/copy.mid");
    EXPECT_EQ(Download(copy, &number), 0);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), copy + "は保存済みの曲と同じです。");
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"0000_song.mid", "DownloadList.txt"}));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(MidiDownloadTest, AnUnreachableLinkSavesNothing)
{
    const std::string url =
        "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/song.mid";
    int number = -1;
    EXPECT_EQ(Download(url, &number), 0);
    EXPECT_FALSE(access("0000_song.mid", F_OK) == 0);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + "の読み込みに失敗しました。（接続できません）");
    EXPECT_TRUE(window.Messages().empty());
}

// A temporary file the directory cannot take is the search's to report: nothing is said,
// shown, catalogued or counted here.
TEST_F(MidiDownloadTest, ASongTheDirectoryCannotTakeIsLeftToTheSearch)
{
    server.AddPage("/song.mid", FixtureSongBytes());
    std::strcpy(WorkingDirectory, (directory.Path() + "/missing").c_str());

    int number = -1;
    const SongSave kept = DownloadMidi(server.Url("/song.mid").c_str(), server.Url("/song.mid").c_str(), "t", &number, nullptr);

    EXPECT_EQ(kept.result, SongSave::StorageFailed);
    EXPECT_EQ(kept.error, ENOENT);
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
}

TEST_F(MidiDownloadTest, AppendDownloadListWritesLinesByteForByte)
{
    Append(3, "Blue Rondo", "http://host/midi/rondo.mid");
    Append(4, "", "http://host/midi/x.mid");
    Append(5, "a, b, c", "http://host/c.mid");
    Append(6, "\x83\x5E\x83\x43\x83\x67\x83\x8B", "http://host/t.mid");   // Shift-JIS

    EXPECT_EQ(DownloadList(),
              "0003,Blue Rondo,http://host/midi/rondo.mid\r\n"
              "0004,,http://host/midi/x.mid\r\n"
              "0005,a, b, c,http://host/c.mid\r\n"
              "0006,\x83\x5E\x83\x43\x83\x67\x83\x8B,http://host/t.mid\r\n");
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(MidiDownloadTest, AppendDownloadListKeepsEarlierLines)
{
    {
        FILE* file = std::fopen("DownloadList.txt", "wb");
        std::fputs("0000,Old,http://host/old.mid\r\n", file);
        std::fclose(file);
    }
    Append(0, "New", "http://host/new.mid");
    EXPECT_EQ(DownloadList(), "0000,Old,http://host/old.mid\r\n0000,New,http://host/new.mid\r\n");
}

TEST_F(MidiDownloadTest, AnUnwritableDownloadListGivesItsError)
{
    ASSERT_EQ(mkdir("DownloadList.txt", 0755), 0);
    EXPECT_EQ(Append(0, "Song", "http://host/song.mid"), EISDIR);
    EXPECT_TRUE(window.Messages().empty());
}

}  // namespace
