// SPDX-License-Identifier: GPL-3.0-or-later
// Songs packed in archives: every MIDI member saved and catalogued as a song of its own,
// under its file name decoded from the archive's bytes, and everything else passed over
// or told.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collect/ArchiveDownload.h"
#include "collect/Catalogue.h"
#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "crawler/urls/UrlKey.h"
#include "support/ArchiveBytes.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

std::string Song(unsigned char note)
{
    const SmfBytes bytes = SmfFile(0, 96, {{0x00, 0x90, note, 0x40, 0x60, 0x80, note, 0x00, 0x00, 0xFF, 0x2F, 0x00}});
    return std::string(bytes.begin(), bytes.end());
}

const char notMidi[] = "はMIDIファイルではありません。";
const char notUnpacked[] = "は展開できませんでした。";
const char same[] = "は保存済みの曲と同じです。";

class ArchiveDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureWorkingDirectory(); }

    // The status lines after the archive's own last "を読み込みました。" (and its status).
    std::vector<std::string> Fetch(const std::string& path, const std::string& title = "Songs")
    {
        const std::string url = server.Url(path);
        char key[TextBufferSize];
        UrlKey(url.c_str(), key);
        lastRead = DownloadArchive(url.c_str(), key, title.c_str(), nullptr, 0, StopAfterAsked);
        std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        const auto read = std::find_if(statuses.rbegin(), statuses.rend(), [&url](const std::string& status) {
            return status.rfind(url + "を読み込みました。", 0) == 0;
        });
        return std::vector<std::string>(read.base(), statuses.end());
    }

    // A stop comes once the reading has asked about one this many times (never when 0).
    static bool StopAfterAsked() { return --questionsBeforeStop == 0; }
    static inline int questionsBeforeStop = 0;

    TempDirectory directory;
    RecordingWindow window;
    FixtureServer server;
    SongsRead lastRead;
};

TEST_F(ArchiveDownloadTest, EachMidiMemberOfAZipIsASong)
{
    const SmfBytes riff = RiffMidi({RiffChunk("data", SmfFile(0, 96, {EndOfTrack}))});
    std::vector<ArchiveMember> members(13);
    members[0] = {"midi\\\x97\xfb\x8f\x4b.mid", Song(0x40)};   // 練習.mid, CP932, a DOS path
    members[1] = {"\x83\x5c.MID", Song(0x41)};                  // ソ.MID: 0x5C as a second byte
    members[2] = {"曲/歌.kar", Song(0x42), true};                // UTF-8 with the flag
    members[3] = {"\xa4\xb5\xa4\xaf\xa4\xe9.mid", Song(0x43), false, false, false};   // さくら, EUC-JP, from Unix
    members[4] = {"dir/", ""};
    members[5] = {"readme.txt", Song(0x44)};
    members[6] = {"fake.mid", "<html>no song</html>"};
    members[7] = {"copy.mid", Song(0x40)};
    members[8] = {"locked.mid", Song(0x45), false, true};
    members[9] = {"crc.mid", Song(0x46), false, false, true, true};
    members[10] = {"canon.rmi", std::string(riff.begin(), riff.end())};
    members[11] = {"packed.midi", Song(0x47), false, false, true, false, true};
    members[12] = {"caf\xc3\xa9.mid", Song(0x48), true};   // café.mid, UTF-8 with the flag: CP437 has é too
    server.AddPage("/songs.zip", ZipArchive(members), 200, "application/zip");
    // Its lines show the archive's URL as written, the catalogue its key.
    const std::string written = server.Url("/songs.zip?PHPSESSID=0123456789abcdefghij");
    const std::string key = server.Url("/songs.zip");

    EXPECT_EQ(Fetch("/songs.zip?PHPSESSID=0123456789abcdefghij"),
              (std::vector<std::string>{written + "#fake.mid" + notMidi, written + "#copy.mid" + same,
                                        written + "#locked.mid" + notUnpacked, written + "#crc.mid" + notUnpacked}));
    const std::vector<std::string> names = {"練習.mid", "ソ.MID", "歌.kar", "さくら.mid", "canon.rmi", "packed.midi",
                                            "café.mid"};
    std::string catalogue;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string number = "000" + std::to_string(i);
        EXPECT_FALSE(ReadFileBytes(directory.File(number + "_" + names[i])).empty()) << names[i];
        catalogue += number + ",Songs / " + names[i] + "," + key + "#" + names[i] + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(directory.File("0000_練習.mid")), Song(0x40));
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), catalogue);
    EXPECT_EQ(FoundCount.load(), 7);
    EXPECT_TRUE(window.Messages().empty());
}

// An LHA archive's names come in its own bytes, "\" their separator, each decoded by what
// it holds; titles are UTF-8, cut at 255 bytes between two characters.
TEST_F(ArchiveDownloadTest, EachMidiMemberOfAnLhaIsASongTitledInUtf8)
{
    server.AddPage("/midi.lzh",
                   LhaArchive({{"\x83\x5c\x83\x93\x83\x4f\\\x97\xfb\x8f\x4b.mid", Song(0x50)},   // ソング\練習.mid
                               {"\x83\x5c.mid", Song(0x51)},
                               {"caf\xe9.mid", Song(0x52)},
                               {"a\\b\\plain.MID", Song(0x53)},
                               {"\xb9\xc8\xcd\xd5.mid", Song(0x54)}}),   // 紅葉.mid in EUC-JP, CP932 too: ｹﾈﾍﾕ
                   200, "application/octet-stream");
    std::string longTitle;
    for (int i = 0; i < 84; ++i)
        longTitle += "あ";   // 252 bytes: " / " fills the 255

    EXPECT_TRUE(Fetch("/midi.lzh", "一括").empty());

    const std::string url = server.Url("/midi.lzh");
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,一括 / 練習.mid," + url + "#練習.mid\r\n"
              "0001,一括 / ソ.mid," + url + "#ソ.mid\r\n"
              "0002,一括 / café.mid," + url + "#café.mid\r\n"
              "0003,一括 / plain.MID," + url + "#plain.MID\r\n"
              "0004,一括 / 紅葉.mid," + url + "#紅葉.mid\r\n");
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"一括 / 練習.mid", "一括 / ソ.mid",
                                                                      "一括 / café.mid", "一括 / plain.MID",
                                                                      "一括 / 紅葉.mid"}));
    server.AddPage("/long.lzh", LhaArchive({{"x.mid", Song(0x55)}}), 200, "application/octet-stream");
    EXPECT_TRUE(Fetch("/long.lzh", longTitle).empty());
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST).back(), longTitle + " / ");
}

TEST_F(ArchiveDownloadTest, AnArchiveThatCannotBeReadIsToldOnce)
{
    server.AddPage("/page.zip", "<html>not an archive</html>");
    server.AddPage("/huge.zip", std::string((16u << 20) + 1, 'z'), 200, "application/zip");
    server.AddPage("/empty.zip", ZipArchive({}), 200, "application/zip");
    for (const auto& [path, outcome] : std::vector<std::pair<std::string, std::string>>{
             {"/gone.zip", notUnpacked}, {"/page.zip", notUnpacked},
             {"/huge.zip", "は大きすぎるため保存しませんでした。"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Fetch(path), std::vector<std::string>{server.Url(path) + outcome});
    }
    EXPECT_TRUE(Fetch("/empty.zip").empty());
    EXPECT_EQ(FoundCount.load(), 0);
}

// A stop between two members ends the reading there, as not whole: the archive read again
// passes over the member saved before the stop and saves the rest.
TEST_F(ArchiveDownloadTest, AStopBetweenMembersLeavesTheRestForTheNextReading)
{
    server.AddPage("/two.zip", ZipArchive({{"one.mid", Song(0x30)}, {"two.mid", Song(0x31)}}), 200,
                   "application/zip");
    const std::string url = server.Url("/two.zip");
    questionsBeforeStop = 2;   // asked before the first member and before the second

    EXPECT_TRUE(Fetch("/two.zip").empty());
    EXPECT_TRUE(lastRead.stopped);
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), "0000,Songs / one.mid," + url + "#one.mid\r\n");

    questionsBeforeStop = 0;
    EXPECT_TRUE(Fetch("/two.zip").empty());
    EXPECT_TRUE(lastRead.Whole());
    EXPECT_EQ(ReadFileBytes(directory.File("0001_two.mid")), Song(0x31));
    EXPECT_EQ(FoundCount.load(), 2);
}

// A member's catalogue URL is written and read back whole up to 4096 bytes, so that the
// next start finds its file and holds it; a longer one is not saved at all.
TEST_F(ArchiveDownloadTest, CatalogueUrlsUpTo4096BytesAreKeptWhole)
{
    const std::string url = server.Url("/long.zip");
    std::vector<ArchiveMember> members;
    std::vector<std::string> memberUrls;
    for (const std::size_t length : {255, 256, 4096, 4097}) {
        const std::string start = "長い曲";
        const std::string name = start + std::string(length - url.size() - 1 - start.size() - 4, 'a') + ".mid";
        members.push_back({name, Song(static_cast<unsigned char>(0x30 + members.size())), true});
        memberUrls.push_back(url + "#" + name);
        ASSERT_EQ(memberUrls.back().size(), length);
    }
    server.AddPage("/long.zip", ZipArchive(members), 200, "application/zip");

    const std::vector<std::string> statuses = Fetch("/long.zip");
    EXPECT_EQ(statuses.back(), memberUrls[3].substr(0, 255) + "は保存しませんでした。（URLが長すぎます）");   // as status lines show URLs

    ReadCatalogue();
    ASSERT_EQ(FoundCount.load(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FoundAt(i).url, memberUrls[static_cast<std::size_t>(i)]);
    const std::string catalogue = ReadFileBytes(directory.File("DownloadList.txt"));
    Fetch("/long.zip");
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), catalogue);
    EXPECT_EQ(FoundCount.load(), 3);
}

// A status line shows a long URL's first 255 bytes cut between two characters, never inside
// one, however the characters of a member's name fall.
TEST_F(ArchiveDownloadTest, AStatusLineCutsALongUrlBetweenCharacters)
{
    const std::string url = server.Url("/kana.zip");
    const std::size_t nameStart = url.size() + 1;   // after the '#'
    const std::string padding((TextBufferSize - 1 - nameStart) % 3 + 1, 'a');   // byte 255 inside a character
    std::string name = padding;
    while (nameStart + name.size() <= 4096)
        name += "曲";
    name += ".mid";
    server.AddPage("/kana.zip", ZipArchive({{name, Song(0x30), true}}), 200, "application/zip");

    const std::vector<std::string> statuses = Fetch("/kana.zip");
    const std::size_t cut = nameStart + padding.size() + (TextBufferSize - 1 - nameStart - padding.size()) / 3 * 3;
    ASSERT_LT(cut, std::size_t{TextBufferSize - 1});
    EXPECT_EQ(statuses.back(), url + "#" + name.substr(0, cut - nameStart) + "は保存しませんでした。（URLが長すぎます）");
}

// At most 1000 entries, 16 MiB a member and 64 MiB in all are read; the rest goes on.
TEST_F(ArchiveDownloadTest, TheBoundsSkipWhatCrossesThem)
{
    std::vector<ArchiveMember> many;
    for (int i = 0; i < 999; ++i)
        many.push_back({"d" + std::to_string(i) + "/", ""});
    many.push_back({"last.mid", Song(0x60)});
    many.push_back({"over.mid", Song(0x61)});
    server.AddPage("/many.zip", ZipArchive(many), 200, "application/zip");
    EXPECT_TRUE(Fetch("/many.zip").empty());

    const std::string big = Song(0x62) + std::string(15u << 20, '\0');
    ArchiveMember over{"over16.mid", Song(0x63) + std::string(16u << 20, '\0')};
    over.deflated = true;
    std::vector<ArchiveMember> large = {over};
    for (int i = 0; i < 5; ++i) {
        ArchiveMember member{"big" + std::to_string(i) + ".mid", big};
        member.data[20] = static_cast<char>(i);   // bytes of its own
        member.deflated = true;
        large.push_back(member);
    }
    server.AddPage("/large.zip", ZipArchive(large), 200, "application/zip");
    const std::string url = server.Url("/large.zip");
    EXPECT_EQ(Fetch("/large.zip"),
              (std::vector<std::string>{url + "#over16.mid" + notUnpacked, url + "#big4.mid" + notUnpacked}));
    EXPECT_EQ(FoundCount.load(), 5);   // last.mid and four of 15 MiB
}

}  // namespace
