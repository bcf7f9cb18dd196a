// SPDX-License-Identifier: GPL-3.0-or-later
// .tunehound-search: its bytes, damaged and foreign files, and the saves and restores a
// search makes across runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchFile.h"
#include "crawler/SearchLoop.h"
#include "crawler/urls/VisitedSet.h"
#include "support/DigestHex.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StartedProgramFixture.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"

namespace {

const char damagedText[] = "前回の探索リストを読めませんでした。";

// url, score and title.
using Entry = std::tuple<std::string, int, std::string>;

std::vector<Entry> Entries(const std::vector<SearchSnapshot::Stock>& stock)
{
    std::vector<Entry> entries;
    for (const SearchSnapshot::Stock& entry : stock)
        entries.emplace_back(entry.url, entry.score, entry.title);
    return entries;
}

// A file whose header is right for records, whatever they hold.
std::string WithHeader(const std::string& records)
{
    return "tunehound-search 1 " + std::to_string(records.size()) + " " + Sha256Hex(records) + "\n" +
           records;
}

std::vector<std::string> VisitedUrls()
{
    std::vector<std::string> urls;
    for (int i = 0; i < VisitedCount.load(); ++i)
        urls.push_back(VisitedList[i]);
    return urls;
}

TEST(SearchFileBytesTest, RecordsGiveEachUrlByLengthSoAnyByteButNulComesBack)
{
    const SearchSnapshot snapshot = {
        {{"http://h/a.html", 4, "さくら"},
         {"", -128},
         {"a b\nc\r\xff,", 127, "t 1 2 x\ny"},
         {std::string(255, 'u'), 0, std::string(255, 't')}},
        {"http://h/", "v 3 x\n"},
        {0x0123456789abcdefull, 0, ~0ull},
    };
    const std::string bytes = SearchFileBytes(snapshot);
    const std::string records = "s 4 15 http://h/a.html\n"
                                "t 0 9 さくら\n"
                                "s -128 0 \n"
                                "s 127 8 a b\nc\r\xff,\n"
                                "t 0 9 t 1 2 x\ny\n"
                                "s 0 255 " + std::string(255, 'u') + "\n"
                                "t 0 255 " + std::string(255, 't') + "\n"
                                "v 9 http://h/\n"
                                "v 6 v 3 x\n\n"
                                "h 0123456789abcdef\n"
                                "h 0000000000000000\n"
                                "h ffffffffffffffff\n";
    EXPECT_EQ(bytes, WithHeader(records));

    SearchSnapshot parsed;
    ASSERT_TRUE(ParseSearchFile(bytes.data(), bytes.size(), &parsed));
    EXPECT_EQ(Entries(parsed.stock), Entries(snapshot.stock));
    EXPECT_EQ(parsed.visited, snapshot.visited);
    EXPECT_EQ(parsed.visitedHashes, snapshot.visitedHashes);

    // A file written before stock entries had titles reads with none.
    const std::string older = WithHeader("s 2 15 http://h/a.html\ns 1 15 http://h/b.html\nv 9 http://h/\n");
    ASSERT_TRUE(ParseSearchFile(older.data(), older.size(), &parsed));
    EXPECT_EQ(Entries(parsed.stock), (std::vector<Entry>{{"http://h/a.html", 2, ""}, {"http://h/b.html", 1, ""}}));
    EXPECT_EQ(parsed.visited, std::vector<std::string>{"http://h/"});

    // Older builds kept a title in its page's bytes, after its charset's number: it comes
    // back in UTF-8, cut at 255 bytes between two characters.
    std::string sjisA;   // 127 あ in Shift_JIS
    std::string utf8A;   // the 85 あ of them that fit in 255 bytes of UTF-8
    for (int i = 0; i < 127; ++i) {
        sjisA += "\x82\xa0";
        if (i < 85)
            utf8A += "あ";
    }
    const std::string charsets = WithHeader("s 1 8 http://s\nt 1 6 \x82\xb3\x82\xad\x82\xe7\n"
                                            "s 1 8 http://e\nt 2 4 \xb9\xc8\xcd\xd5\n"
                                            "s 1 8 http://u\nt 0 4 \xb9\xc8\xcd\xd5\n"
                                            "s 1 8 http://l\nt 3 4 Caf\xe9\n"
                                            "s 1 8 http://c\nt 1 254 " + sjisA + "\n");
    ASSERT_TRUE(ParseSearchFile(charsets.data(), charsets.size(), &parsed));
    EXPECT_EQ(Entries(parsed.stock), (std::vector<Entry>{{"http://s", 1, "さくら"},
                                                         {"http://e", 1, "紅葉"},
                                                         {"http://u", 1, "紅葉"},
                                                         {"http://l", 1, "Café"},
                                                         {"http://c", 1, utf8A}}));
}

class SearchFileTest : public StartedProgramFixture {
protected:
    SearchSnapshot Saved()
    {
        const std::string bytes = ReadFileBytes(directory.File(SearchFileName));
        SearchSnapshot snapshot;
        EXPECT_TRUE(ParseSearchFile(bytes.data(), bytes.size(), &snapshot));
        return snapshot;
    }

    bool Exists() { return access(SearchFileName, F_OK) == 0; }
};

TEST_F(SearchFileTest, DamagedAndForeignFilesAreIgnoredWithOneStatusLine)
{
    const std::string good = SearchFileBytes({{{"http://h/a.html", 2}}, {"http://h/"}, {}});
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x20;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a catalogue", "0000,A,http://h/a.mid\r\n"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"one byte more", good + "\n"},
        {"a byte changed", flipped},
        {"another version", "tunehound-search 2" + good.substr(18)},
        {"header only", "tunehound-search 1 0 " + Sha256Hex("")},
        {"a length beyond any file", "tunehound-search 1 99999999999999999999 x\n"},
        {"an unknown record", WithHeader("x 3 abc\n")},
        {"a score out of range", WithHeader("s 128 3 abc\n")},
        {"a URL of 256 bytes", WithHeader("v 256 " + std::string(256, 'u') + "\n")},
        {"a URL shorter than its length", WithHeader("v 9 abc\n")},
        {"a URL with a NUL", WithHeader(std::string("v 3 a\0c\n", 8))},
        {"a title without its entry", WithHeader("t 0 3 abc\ns 1 3 abc\n")},
        {"a title after visited", WithHeader("s 1 3 abc\nv 3 abc\nt 0 3 abc\n")},
        {"two titles of one entry", WithHeader("s 1 3 abc\nt 0 1 a\nt 0 1 b\n")},
        {"an empty title", WithHeader("s 1 3 abc\nt 0 0 \n")},
        {"an unknown charset", WithHeader("s 1 3 abc\nt 4 1 a\n")},
        {"a title of 256 bytes", WithHeader("s 1 3 abc\nt 0 256 " + std::string(256, 't') + "\n")},
        {"stock after visited", WithHeader("v 3 abc\ns 1 3 abc\n")},
        {"a record without its line end", WithHeader("v 3 abc")},
        {"more stock than the list holds", [] {
             std::string records;
             for (int i = 0; i < ListSlots; ++i)
                 records += "s 1 1 u\n";
             return WithHeader(records);
         }()},
        {"a hash of 15 digits", WithHeader("h 0123456789abcde\n")},
        {"a hash in capitals", WithHeader("h 0123456789ABCDEF\n")},
        {"a URL after the hashes", WithHeader("h 0123456789abcdef\nv 3 abc\n")},
        {"more hashes than a file holds", [] {
             std::string records;
             for (std::size_t i = 0; i <= MostSavedVisitedHashes; ++i)
                 records += "h 0123456789abcdef\n";
             return WithHeader(records);
         }()},
        {"over 48 MiB", WithHeader("v 1 u\n" + std::string(49 << 20, ' '))},
    };
    AddUrls({"http://h/kept.html"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchSnapshot snapshot;
        EXPECT_FALSE(ParseSearchFile(c.bytes.data(), c.bytes.size(), &snapshot));
        WriteFileText(SearchFileName, c.bytes);
        RecordingWindow fresh;
        EXPECT_EQ(RestoreSearch(), SearchFileDamaged);
        EXPECT_EQ(fresh.TextsSet(IDC_STATUS), std::vector<std::string>{damagedText});
        EXPECT_EQ(fresh.Calls().size(), 1u);
        EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://h/kept.html"});
    }
}

TEST_F(SearchFileTest, ARestoreReplacesBothListsAndShowsTheStock)
{
    AddUrls({"http://h/replaced.html"});
    const std::string older = "http://h/older.html";
    WriteFileText(SearchFileName,
                  SearchFileBytes({{{"http://h/b.html", 4, "さ"}, {"http://h/a.html", 1}},
                                   {"http://h/"},
                                   {VisitedSet::Hash(older.c_str())}}));

    EXPECT_EQ(RestoreSearch(), SearchRestored);

    ASSERT_NE(StockList[0].title, nullptr);
    EXPECT_STREQ(StockList[0].title, "さ");
    EXPECT_EQ(StockList[1].title, nullptr);
    ASSERT_EQ(SaveSearch(), 0);
    EXPECT_EQ(Entries(Saved().stock), (std::vector<Entry>{{"http://h/b.html", 4, "さ"}, {"http://h/a.html", 1, ""}}));

    EXPECT_EQ(StockUrls(), (std::vector<std::string>{"http://h/b.html", "http://h/a.html"}));
    EXPECT_EQ(StockScores(), (std::vector<int>{4, 1}));
    EXPECT_EQ(VisitedUrls(), std::vector<std::string>{"http://h/"});
    EXPECT_EQ(NotInStock("http://h/replaced.html"), 1);
    EXPECT_EQ(NotVisited("http://h/"), 0);
    EXPECT_EQ(NotVisited(older.c_str()), 0);
    EXPECT_EQ(NotVisited("http://h/a.html"), 1);
    EXPECT_EQ(window.Lines(IDC_STOCK_LIST), (std::vector<std::string>{"http://h/b.html", "http://h/a.html"}));
    EXPECT_EQ(window.GetText(IDC_STOCK_COUNT), "2");
}

TEST_F(SearchFileTest, AMissingFileRestoresNothingSilently)
{
    AddUrls({"http://h/kept.html"});
    RecordingWindow fresh;
    EXPECT_EQ(RestoreSearch(), NoSearchFile);
    EXPECT_TRUE(fresh.Calls().empty());
    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://h/kept.html"});
}

TEST_F(SearchFileTest, AFinishedSearchSavesItsListsAndQuittingSavesLaterAdds)
{
    server.AddPage("/", "<a href=\"other.html\">Other</a>");
    server.AddPage("/other.html", "<a href=\"/\">Home</a>");
    AddUrls({server.Url("/")});
    StartStopSearch();
    WaitForSearchThread();

    SearchSnapshot saved = Saved();
    EXPECT_TRUE(saved.stock.empty());
    EXPECT_EQ(saved.visited, (std::vector<std::string>{server.Url("/"), server.Url("/other.html")}));
    std::sort(saved.visitedHashes.begin(), saved.visitedHashes.end());
    std::vector<uint64_t> hashes = {VisitedSet::Hash(server.Url("/").c_str()),
                                    VisitedSet::Hash(server.Url("/other.html").c_str())};
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(saved.visitedHashes, hashes);

    AddUrls({"http://h/later.html"});
    ShutdownCleanup();
    saved = Saved();
    ASSERT_EQ(saved.stock.size(), 1u);
    EXPECT_EQ(saved.stock[0].url, "http://h/later.html");
    EXPECT_EQ(saved.visited.size(), 2u);
}

TEST_F(SearchFileTest, NoSearchNoFile)
{
    AddUrls({"http://h/a.html"});
    EndWorkers();
    ShutdownCleanup();
    EXPECT_FALSE(Exists());
}

// A chain of pages, page 120 held back: while it is fetched, the file holds the lists as
// they were after page 100.
TEST_F(SearchFileTest, EveryHundredPagesTheListsAreSaved)
{
    for (int page = 0; page < 130; ++page) {
        const std::string path = "/p" + std::to_string(page) + ".html";
        const std::string link = "<a href=\"p" + std::to_string(page + 1) + ".html\">next</a>";
        if (page == 120)
            server.AddHeldPage(path, link, "");
        else
            server.AddPage(path, link);
    }
    AddUrls({server.Url("/p0.html")});
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/p120.html"));

    const SearchSnapshot saved = Saved();
    ASSERT_EQ(saved.visited.size(), static_cast<std::size_t>(PagesBetweenSaves));
    EXPECT_EQ(saved.visited.front(), server.Url("/p0.html"));
    EXPECT_EQ(saved.visited.back(), server.Url("/p99.html"));
    ASSERT_EQ(saved.stock.size(), 1u);
    EXPECT_EQ(saved.stock[0].url, server.Url("/p100.html"));
}

// A second run restores what a stopped one left and goes on from there.
TEST_F(SearchFileTest, AStoppedSearchGoesOnInTheNextRun)
{
    server.AddHeldPage("/held.html", "<a href=\"a.html\">A</a>", " ");
    server.AddPage("/later.html", "later");
    AddUrls({server.Url("/held.html"), server.Url("/later.html")});
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/held.html"));
    StartStopSearch();
    server.ReleaseHeld();
    WaitForSearchThread();
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), "停止しました。");
    const SearchSnapshot stopped = Saved();
    ShutdownCleanup();

    StartUpProgram();
    ASSERT_EQ(RestoreSearch(), SearchRestored);
    EXPECT_EQ(StockUrls().size(), stopped.stock.size());
    EXPECT_EQ(NotInStock(server.Url("/later.html").c_str()), 0);
    // The first run may have fetched it ahead, and dropped it at the stop.
    const int laterRequests = server.RequestCount("/later.html");
    StartStopSearch();
    WaitForSearchThread();

    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), "URLを全て処理しました。");
    EXPECT_EQ(server.RequestCount("/later.html"), laterRequests + 1);
    EXPECT_TRUE(Saved().stock.empty());
}

TEST_F(SearchFileTest, TheMenusEmptyingIsRefusedDuringASearchAndEmptiesListsAndFileAfter)
{
    server.AddHeldPage("/held.html", "<a href=\"next.html\">", "</a>");
    AddUrls({server.Url("/held.html"), "http://h/waiting.html"});
    StartStopSearch();
    ASSERT_TRUE(server.WaitForRequest("/held.html"));

    ClearSearchLists();
    EXPECT_EQ(window.Messages(), std::vector<std::string>{"検索中は実行できません。"});
    EXPECT_EQ(StockUrls(), std::vector<std::string>{"http://h/waiting.html"});

    StartStopSearch();
    server.ReleaseHeld();
    WaitForSearchThread();
    ASSERT_TRUE(Exists());
    ClearSearchLists();

    EXPECT_EQ(StockCount.load(), 0);
    EXPECT_EQ(VisitedCount.load(), 0);
    EXPECT_FALSE(Exists());
    EXPECT_EQ(window.GetText(IDC_STOCK_COUNT), "0");
    EXPECT_EQ(window.Messages().size(), 1u);
    ShutdownCleanup();   // the lists are no search's any more: nothing is written
    EXPECT_FALSE(Exists());
}

}  // namespace
