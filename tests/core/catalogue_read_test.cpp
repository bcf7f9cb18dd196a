// SPDX-License-Identifier: GPL-3.0-or-later
// DownloadList.txt read at start: its lines parsed, its bytes cut into lines in pieces of
// any size, and the found list, numbering and memory of saved songs rebuilt from it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "collect/Catalogue.h"
#include "collect/CatalogueLine.h"
#include "collect/FoundList.h"
#include "collect/NumberedSave.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

namespace {

struct Parsed {
    int number;
    std::string title;
    std::string url;

    bool operator==(const Parsed& other) const
    {
        return number == other.number && title == other.title && url == other.url;
    }
};

std::ostream& operator<<(std::ostream& out, const Parsed& line)
{
    return out << line.number << " [" << line.title << "] [" << line.url << "]";
}

std::vector<Parsed> ReadLines(const std::string& bytes, std::size_t piece)
{
    std::vector<Parsed> lines;
    CatalogueLineReader reader([&](const CatalogueLine& line) {
        lines.push_back({line.number, line.title, line.url});
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    reader.Finish();
    return lines;
}

TEST(CatalogueLineTest, NumberTitleAndTheUrlFromTheLastSchemeAfterAComma)
{
    const std::string url255 = "http://h/" + std::string(242, 'u') + ".mid";
    const std::string url4096 = "http://h/u.zip#" + std::string(4077, 'u') + ".mid";
    const struct {
        std::string line;
        bool parses;
        Parsed parsed;
    } cases[] = {
        {"0003,Blue Rondo,http://host/midi/rondo.mid", true, {3, "Blue Rondo", "http://host/midi/rondo.mid"}},
        {"0005,a, b, c,http://host/c.mid", true, {5, "a, b, c", "http://host/c.mid"}},
        {"0004,,http://host/x.mid", true, {4, "", "http://host/x.mid"}},
        {"7,http://h/a.mid", true, {7, "", "http://h/a.mid"}},
        {"0001,t,HTTPS://H/a.MID", true, {1, "t", "HTTPS://H/a.MID"}},
        {"0002,t,Http://h/a.mid,hTTp://h/b.mid", true, {2, "t,Http://h/a.mid", "hTTp://h/b.mid"}},
        {"0002,t,http://h/a,b.mid", true, {2, "t", "http://h/a,b.mid"}},
        {"0006,see http://x,https://h/y.mid", true, {6, "see http://x", "https://h/y.mid"}},
        {"10000,x,http://h/x.mid", true, {10000, "x", "http://h/x.mid"}},
        {"000000000000012,x,http://h/x.mid", true, {12, "x", "http://h/x.mid"}},
        {"999999999,x,http://h/x.mid", true, {999999999, "x", "http://h/x.mid"}},
        {"0001,t," + url255, true, {1, "t", url255}},
        {"0001," + std::string(300, 't') + ",http://h/a.mid", true, {1, std::string(255, 't'), "http://h/a.mid"}},
        {"0001,t," + url4096, true, {1, "t", url4096}},
        {"0001,t," + url4096 + "x", false, {}},
        {"1000000000,x,http://h/x.mid", false, {}},
        {"", false, {}},
        {"0001", false, {}},
        {"0001,title only", false, {}},
        {"0001,t,ftp://h/a.mid", false, {}},
        {"0001,t, http://h/a.mid", false, {}},
        {",t,http://h/a.mid", false, {}},
        {"x001,t,http://h/a.mid", false, {}},
        {" 0001,t,http://h/a.mid", false, {}},
        {"-1,t,http://h/a.mid", false, {}},
        {"0082,song 82,htt", false, {}},
        {std::string("0001,t\0x,http://h/a.mid", 24), false, {}},
    };
    for (const auto& c : cases) {
        CatalogueLine line;
        ASSERT_EQ(ParseCatalogueLine(c.line.data(), c.line.size(), &line), c.parses ? 1 : 0) << c.line;
        if (c.parses) {
            EXPECT_EQ((Parsed{line.number, line.title, line.url}), c.parsed) << c.line;
        }
    }
}

// A URL of up to 4096 bytes is written whole and read back whole; a longer one is not
// written at all, rather than cut to a URL that names another file.
TEST(CatalogueLineTest, AUrlOfUpTo4096BytesIsWrittenAndReadBackWhole)
{
    TempDirectory directory;
    const std::string base = "http://h/songs.zip#";
    std::string written;
    std::vector<Parsed> expected;
    for (const std::size_t length : {255, 256, 4096, 4097}) {
        SCOPED_TRACE(length);
        const std::string url = base + std::string(length - base.size() - 4, 'n') + ".mid";
        off_t before = 0;
        off_t after = 0;
        const int error = AppendDownloadList(static_cast<int>(length), "t", url.c_str(), &before, &after);
        if (length <= MostCatalogueUrl) {
            EXPECT_EQ(error, 0);
            expected.push_back({static_cast<int>(length), "t", url});
        } else {
            EXPECT_EQ(error, ENAMETOOLONG);
            EXPECT_EQ(ReadLines("0001,t," + url + "\r\n", 4096), std::vector<Parsed>{});
        }
    }
    const std::string catalogue = ReadFileBytes(directory.File(CatalogueFileName));
    EXPECT_EQ(ReadLines(catalogue, 1000), expected);
}

TEST(CatalogueLineTest, LinesAreCutAtEachLineEndWhateverThePieces)
{
    const std::string bytes =
        "0000,A,http://h/a.mid\r\n"
        "junk \x01\xff\r\n"
        "\r\n"
        "0001,B,http://h/b.mid\n"              // LF alone, as other tools may write
        "0002,C\r,http://h/c.mid\r\n"          // a CR inside the title stays
        "0003,D,http://h/d.mid";               // the last line, without its CR LF
    const std::vector<Parsed> expected = {
        {0, "A", "http://h/a.mid"},
        {1, "B", "http://h/b.mid"},
        {2, "C\r", "http://h/c.mid"},
        {3, "D", "http://h/d.mid"},
    };
    for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(7), bytes.size()})
        EXPECT_EQ(ReadLines(bytes, piece), expected) << piece;
}

TEST(CatalogueLineTest, ALineTooLongToParseIsPassedOverAndTheNextOneRead)
{
    const std::string prefix = "0001,";
    const std::string suffix = ",http://h/a.mid";
    const std::string longest = prefix + std::string(MostCatalogueLine - prefix.size() - suffix.size(), 't') + suffix;
    const std::string tooLong = "0002,t" + std::string(10 << 20, 'x') + suffix;
    const std::string bytes = longest + "\r\n" + "0" + longest + "\r\n" + tooLong + "\r\n0003,t" + suffix;

    const std::vector<Parsed> lines = ReadLines(bytes, 65536);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[0].title, std::string(255, 't'));
    EXPECT_EQ(lines[1], (Parsed{3, "t", "http://h/a.mid"}));
}

class ReadCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureWorkingDirectory(); }

    std::vector<Parsed> Found()
    {
        std::vector<Parsed> found;
        for (int i = 0; i < FoundCount.load(); ++i)
            found.push_back({FoundAt(i).number, FoundAt(i).title, FoundAt(i).url});
        return found;
    }

    // The number the next save takes.
    int NextNumber()
    {
        WriteFileText(".probe.part", "probe");
        int number = -1;
        EXPECT_EQ(KeepSong(".probe.part", "http://h/next-probe.mid", "t", &number).result,
                  SongSave::Saved);
        char name[PathBufferSize];
        SavedFileName(number, "http://h/next-probe.mid", name);
        unlink(name);
        return number;
    }

    TempDirectory directory;
    RecordingWindow window;
};

TEST_F(ReadCatalogueTest, FilesThatExistComeBackAndNumbersContinueAfterEveryLine)
{
    const std::string junk("\x00\xff\x13\x89PNG\r\x1a\n\x00\x00\x00\rIHDR", 17);
    const struct {
        const char* name;
        std::string catalogue;          // written as DownloadList.txt unless it is "-"
        std::vector<std::string> files;  // saved files present
        std::vector<Parsed> found;
        int next;
        const char* directoryInPlace = nullptr;   // a directory under a saved file's name
    } cases[] = {
        {"no catalogue", "-", {}, {}, 0},
        {"empty", "", {}, {}, 0},
        {"files gone in the middle and at the end",
         "0000,A,http://h/a.mid\r\n0001,B,http://h/b.mid\r\n0002,C,http://h/c.mid\r\n0041,Z,http://h/z.mid\r\n",
         {"0000_a.mid", "0002_c.mid"},
         {{0, "A", "http://h/a.mid"}, {2, "C", "http://h/c.mid"}},
         42},
        {"binary junk and a last line without CR LF",
         junk + "\r\n0005,E,http://h/e.mid\r\n" + junk + "0006,x,http://h/f.mid" + junk + "\r\n0007,G,http://h/g.mid",
         {"0005_e.mid", "0007_g.mid"},
         {{5, "E", "http://h/e.mid"}, {7, "G", "http://h/g.mid"}},
         8},
        {"a line of 10 MB", std::string(10 << 20, 'y') + "\r\n0003,C,http://h/c.mid\r\n", {"0003_c.mid"},
         {{3, "C", "http://h/c.mid"}}, 4},
        {"a line cut short by a crash", "0000,A,http://h/a.mid\r\n0082,song 82,htt", {"0000_a.mid"},
         {{0, "A", "http://h/a.mid"}}, 1},
        {"one number twice, from runs that numbered from 0000",
         "0000,BGM,http://h/bgm.mid\r\n0000,Song,http://h/song.mid\r\n",
         {"0000_bgm.mid", "0000_song.mid"},
         {{0, "BGM", "http://h/bgm.mid"}, {0, "Song", "http://h/song.mid"}},
         1},
        {"past 9999", "9999,Y,http://h/y.mid\r\n10000,X,http://h/x.mid\r\n", {"10000_x.mid"},
         {{10000, "X", "http://h/x.mid"}}, 10001},
        {"a directory where the file should be", "0000,A,http://h/a.mid\r\n", {}, {}, 1, "0000_a.mid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory run;
        CaptureWorkingDirectory();
        if (c.catalogue != "-")
            WriteFileText(CatalogueFileName, c.catalogue);
        for (const std::string& file : c.files)
            WriteFileText(file, "MThd");
        if (c.directoryInPlace) {
            ASSERT_EQ(mkdir(c.directoryInPlace, 0755), 0);
        }

        ReadCatalogue();

        EXPECT_EQ(Found(), c.found);
        EXPECT_EQ(NextNumber(), c.next);
        EXPECT_TRUE(window.Calls().empty());
    }
}

TEST_F(ReadCatalogueTest, ACatalogueThatIsNotAFileReadsAsEmpty)
{
    ASSERT_EQ(mkfifo(CatalogueFileName, 0644), 0);   // opened plainly, a pipe waits for a writer
    ReadCatalogue();
    EXPECT_EQ(FoundCount.load(), 0);
    unlink(CatalogueFileName);
    ASSERT_EQ(mkdir(CatalogueFileName, 0755), 0);
    ReadCatalogue();
    EXPECT_EQ(FoundCount.load(), 0);
    ASSERT_EQ(rmdir(CatalogueFileName), 0);
    EXPECT_EQ(NextNumber(), 0);
}

TEST_F(ReadCatalogueTest, ALinkCountsAsTheFileItLeadsTo)
{
    WriteFileText(CatalogueFileName, "0000,A,http://h/a.mid\r\n0001,B,http://h/b.mid\r\n");
    WriteFileText("elsewhere.mid", "MThd");
    ASSERT_EQ(symlink("elsewhere.mid", "0000_a.mid"), 0);
    ASSERT_EQ(symlink("nothing.mid", "0001_b.mid"), 0);
    ReadCatalogue();
    EXPECT_EQ(Found(), (std::vector<Parsed>{{0, "A", "http://h/a.mid"}}));
}

TEST_F(ReadCatalogueTest, AReadReplacesWhatWasKnown)
{
    WriteFileText(CatalogueFileName, "0004,D,http://h/d.mid\r\n");
    WriteFileText("0004_d.mid", "MThd");
    AddFound(90, "http://h/old.mid", "Old");
    ContinueNumbersAfter(90);
    ReadCatalogue();
    EXPECT_EQ(Found(), (std::vector<Parsed>{{4, "D", "http://h/d.mid"}}));
    EXPECT_EQ(NextNumber(), 5);
}

TEST_F(ReadCatalogueTest, TheFoundListIsShownWithItsCountOnlyWhenItHoldsAny)
{
    ShowFoundList();
    EXPECT_TRUE(window.Lines(IDC_FOUND_LIST).empty());
    EXPECT_TRUE(window.TextsSet(IDC_FOUND_COUNT).empty());

    // Titles in UTF-8 as they are, an older build's in its page's bytes decoded: 紅葉 in EUC-JP.
    WriteFileText(CatalogueFileName, "0000,A,http://h/a.mid\r\n0001,,http://h/b.mid\r\n"
                                     "0002,紅葉,http://h/c.mid\r\n0003,\xb9\xc8\xcd\xd5,http://h/d.mid\r\n");
    for (const char* name : {"0000_a.mid", "0001_b.mid", "0002_c.mid", "0003_d.mid"})
        WriteFileText(name, "MThd");
    ReadCatalogue();
    ShowFoundList();
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), (std::vector<std::string>{"A", "", "紅葉", "紅葉"}));
    EXPECT_EQ(window.TextsSet(IDC_FOUND_COUNT), std::vector<std::string>{"4"});
}

}  // namespace
