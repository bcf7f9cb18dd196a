// SPDX-License-Identifier: GPL-3.0-or-later
// A search whose working directory stops taking files: a tmpfs that fills, a read-only
// mount, the directory removed, a file size limit, a catalogue that cannot be appended to,
// and a quota or I/O error from the disk. Each fault gives one message and stops the
// search; the found list, the catalogue and the directory's files then agree, and the page
// of the song that could not be kept waits at the head of the stock list. The mounts need
// root (the tests run as root); where mounting is not permitted those rows are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "collect/CatalogueLine.h"
#include "collect/FoundList.h"
#include "collect/LeftoverFiles.h"
#include "collect/SavedNames.h"
#include "collect/StorageFault.h"
#include "collect/WholeFileWrite.h"
#include "crawler/CrawlLists.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/SearchLoop.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/StockContents.h"
#include "support/TempDirectory.h"

namespace {

const char writeFailed[] = "ファイルの書き込みに失敗しました。";
const char stopped[] = "停止しました。";
constexpr int SongCount = 20;
constexpr std::size_t SongBytes = 6000;

// Song 1 is larger than the others, beyond the file size limit of the tests.
std::string Song(int index)
{
    const std::size_t size = index == 1 ? 2 * SongBytes + 3000 : SongBytes;
    return std::string("MThd\0\0\0\6", 8) + std::string(size - 8, static_cast<char>('a' + index));
}

// The path of an open file.
std::string PathOf(int file)
{
    char link[64];
    char target[PathBufferSize] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    const ssize_t size = readlink(link, target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes to the temporary files fail as a disk over its quota does; the start check's
// byte still goes in.
ssize_t OverQuota(int file, const void* bytes, std::size_t length)
{
    if (EndsWith(PathOf(file), ".part")) {
        errno = EDQUOT;
        return -1;
    }
    return write(file, bytes, length);
}

// The catalogue takes its first line; every later write to it meets an I/O error.
ssize_t CatalogueBreaksAfterOneLine(int file, const void* bytes, std::size_t length)
{
    struct stat status = {};
    if (EndsWith(PathOf(file), std::string("/") + CatalogueFileName) && fstat(file, &status) == 0 &&
        status.st_size > 0) {
        errno = EIO;
        return -1;
    }
    return write(file, bytes, length);
}

// The search file cannot be written: an I/O error.
ssize_t SearchFileBreaks(int file, const void* bytes, std::size_t length)
{
    if (PathOf(file).find("/.tunehound-search-") != std::string::npos) {
        errno = EIO;
        return -1;
    }
    return write(file, bytes, length);
}

// The site: a page that offers one page, then links SongCount songs, then one more page;
// the songs' bytes differ, so each is kept. Song 1 is held back until ReleaseHeld.
class StorageFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string page = "<a href=\"next.html\">next</a>\n";
        for (int i = 0; i < SongCount; ++i) {
            const std::string name = "s" + std::to_string(i) + ".mid";
            songs[server.Url("/" + name)] = Song(i);
            if (name == heldSong)
                server.AddHeldPage("/" + name, Song(i).substr(0, 100), Song(i).substr(100));
            else
                server.AddPage("/" + name, Song(i), 200, "audio/midi");
            page += "<a href=\"" + name + "\">Song " + std::to_string(i) + "</a>\n";
        }
        page += "<a href=\"later.html\">later</a>\n";
        server.AddPage("/", page);
        server.AddPage("/next.html", "next");
        server.AddPage("/later.html", "later");
        work = directory.File("work");
    }

    void TearDown() override
    {
        server.ReleaseHeld();
        EndWorkers();
        ShutdownCleanup();
        FileWrite.store(write);
        if (limited)
            setrlimit(RLIMIT_FSIZE, &unlimited);
        chdir(directory.Path().c_str());
        if (mounted)
            umount2(work.c_str(), MNT_DETACH);
    }

    // A tmpfs of size bytes as the working directory, read-only when asked; false (with
    // the reason in *why) when this machine does not let the test mount.
    bool MountWork(const std::string& size, bool readOnly, std::string* why)
    {
        mkdir(work.c_str(), 0755);
        if (mount("tunehound-test", work.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            *why = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
            return false;
        }
        mounted = true;
        if (readOnly && mount(nullptr, work.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            *why = std::string("remounting read-only is not permitted here: ") + std::strerror(errno);
            return false;
        }
        return chdir(work.c_str()) == 0;
    }

    void EnterWork()
    {
        mkdir(work.c_str(), 0755);
        ASSERT_EQ(chdir(work.c_str()), 0);
    }

    void LimitFileSize(rlim_t bytes)
    {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        rlimit limit = unlimited;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        limited = true;
    }

    // Lines for songs whose files are gone, up to within room bytes of limit.
    static void FillCatalogue(std::size_t limit, std::size_t room)
    {
        std::string lines;
        for (int i = 0;; ++i) {
            const std::string line = std::to_string(1000 + i) + ",gone,http://h/gone.mid\r\n";
            if (lines.size() + line.size() > limit - room)
                break;
            lines += line;
        }
        lines.append(limit - room - lines.size(), ' ');
        WriteFileText(CatalogueFileName, lines);
    }

    void Search(const std::function<void()>& during = {}, const std::string& start = "/")
    {
        StartUpProgram();
        RestoreCollection();
        ActiveWindow().SetChecked(IDC_CHECK_URL, true);
        ActiveWindow().SetText(IDC_URL_EDIT, server.Url(start));
        AddUrlFromEdit();
        StartStopSearch();
        if (during)
            during();
        WaitForSearchThread();
    }

    // The catalogue's lines as number and URL, each once.
    std::map<int, std::string> CatalogueLines()
    {
        std::map<int, std::string> lines;
        CatalogueLineReader reader([&](const CatalogueLine& line) {
            if (songs.count(line.url))
                lines[line.number] = line.url;
        });
        const std::string bytes = ReadFileBytes(work + "/" + CatalogueFileName);
        reader.Feed(bytes.data(), bytes.size());
        reader.Finish();
        return lines;
    }

    // The search stopped at a song of the page with exactly the messages given; the page
    // waits at the head of the stock list, out of the visited list, with the page it
    // offered before that song after it and nothing it would have offered later.
    void ExpectStoppedAtThePage(const std::vector<std::string>& messages)
    {
        EXPECT_EQ(window.Messages(), messages);
        ASSERT_FALSE(window.TextsSet(IDC_STATUS).empty());
        EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), stopped);
        EXPECT_EQ(StockUrls(), (std::vector<std::string>{server.Url("/"), server.Url("/next.html")}));
        EXPECT_EQ(NotVisited(server.Url("/").c_str()), 1);
        EXPECT_EQ(server.RequestCount("/next.html"), 0);
    }

    // The found list, shown and held, is the catalogue's songs whose files hold their
    // bytes whole, and no song file nor temporary file is left that the catalogue does not
    // name.
    void ExpectListCatalogueAndFilesAgree(int leastFound)
    {
        const std::map<int, std::string> lines = CatalogueLines();
        std::vector<std::string> titles;
        std::set<std::string> named;
        ASSERT_EQ(FoundCount.load(), static_cast<int>(lines.size()));
        int i = 0;
        for (const auto& [number, url] : lines) {
            EXPECT_EQ(FoundAt(i).number, number);
            EXPECT_EQ(FoundAt(i).url, url);
            titles.push_back(FoundAt(i).title);
            char name[PathBufferSize];
            SavedFileName(number, url.c_str(), name);
            named.insert(name);
            EXPECT_EQ(ReadFileBytes(work + "/" + name), songs[url]) << name;
            ++i;
        }
        EXPECT_EQ(window.Lines(IDC_FOUND_LIST), titles);
        EXPECT_GE(FoundCount.load(), leastFound);
        EXPECT_LT(FoundCount.load(), SongCount);
        for (const std::string& file : DirectoryEntries(work)) {
            const bool song = file.size() > 4 && file.compare(file.size() - 4, 4, ".mid") == 0;
            EXPECT_TRUE(!song || named.count(file)) << file << " is catalogued nowhere";
            EXPECT_EQ(file.find(".part"), std::string::npos) << file;
        }
    }

    TempDirectory directory;
    RecordingWindow window;
    const std::string heldSong = "s1.mid";
    FixtureServer server;
    std::map<std::string, std::string> songs;   // by URL
    std::string work;
    bool mounted = false;
    bool limited = false;
    rlimit unlimited = {};
};

TEST_F(StorageFaultsTest, AFullDiskStopsTheSearchWithOneMessage)
{
    std::string why;
    if (!MountWork("64k", false, &why))
        GTEST_SKIP() << why;
    server.ReleaseHeld();
    Search();
    EXPECT_EQ(g_searchStorageFault.load(), ENOSPC);
    ExpectStoppedAtThePage({StorageFaultText(ENOSPC)});
    ExpectListCatalogueAndFilesAgree(1);
}

TEST_F(StorageFaultsTest, AReadOnlyDirectoryStartsNoSearch)
{
    std::string why;
    if (!MountWork("64k", true, &why))
        GTEST_SKIP() << why;
    Search();
    EXPECT_EQ(window.Messages(), std::vector<std::string>{StorageFaultText(EROFS)});
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(window.TextsSet(IDC_STATUS).empty());
    EXPECT_EQ(StockUrls(), std::vector<std::string>{server.Url("/")});
    EXPECT_EQ(g_searchHasRun.load(), 0);
    EXPECT_TRUE(DirectoryEntries(work).empty());
}

// The directory goes while the second song is on its way.
TEST_F(StorageFaultsTest, ADirectoryRemovedDuringTheSearchStopsIt)
{
    EnterWork();
    Search([this] {
        ASSERT_TRUE(server.WaitForRequest("/" + heldSong));
        // The songs download side by side: the first is kept while the second is held.
        ASSERT_TRUE(window.WaitFor([this] { return window.Lines(IDC_FOUND_LIST).size() == 1; }));
        for (const std::string& file : DirectoryEntries(work))
            unlink((work + "/" + file).c_str());
        ASSERT_EQ(rmdir(work.c_str()), 0);
        server.ReleaseHeld();
    });
    ExpectStoppedAtThePage({StorageFaultText(ENOENT)});
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"Song 0"});
}

// A song larger than the limit is refused alone; the catalogue line that meets the limit
// stops the search, whatever its error, and is never a kill.
TEST_F(StorageFaultsTest, AFileSizeLimitRefusesABigSongAndStopsAtTheCatalogue)
{
    constexpr std::size_t Limit = 8192;
    EnterWork();
    server.ReleaseHeld();
    FillCatalogue(Limit, 60);   // room for one line
    IgnoreFileSizeSignal();
    LimitFileSize(Limit);
    Search();
    EXPECT_EQ(g_searchStorageFault.load(), EFBIG);
    ExpectStoppedAtThePage({writeFailed, StorageFaultText(EFBIG)});
    ExpectListCatalogueAndFilesAgree(1);
    EXPECT_EQ(window.Lines(IDC_FOUND_LIST), std::vector<std::string>{"Song 0"});

    // Started again with room: the page is read again, song 0 is held, song 1 was refused
    // in this run already, and the song that could not be kept is fetched again.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    limited = false;
    StartStopSearch();
    WaitForSearchThread();
    EXPECT_EQ(window.Messages().size(), 2u);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), "URLを全て処理しました。");
    EXPECT_EQ(server.RequestCount("/s0.mid"), 1);
    EXPECT_EQ(server.RequestCount("/s2.mid"), 2);
    EXPECT_EQ(FoundCount.load(), SongCount - 1);
    EXPECT_EQ(CatalogueLines().size(), static_cast<std::size_t>(SongCount - 1));
}

TEST_F(StorageFaultsTest, ACatalogueThatCannotBeAppendedToStopsAtTheFirstSong)
{
    EnterWork();
    server.ReleaseHeld();
    ASSERT_EQ(mkdir(CatalogueFileName, 0755), 0);
    Search();
    ExpectStoppedAtThePage({StorageFaultText(EISDIR)});
    EXPECT_EQ(FoundCount.load(), 0);
    EXPECT_EQ(DirectoryEntries(work), (std::vector<std::string>{".tunehound-search", CatalogueFileName}));
}

// The page reached through a redirect returns as it was taken, and the URL it led to is
// no longer visited either, so the next search reads it again.
TEST_F(StorageFaultsTest, APageReachedThroughARedirectReturnsWhole)
{
    EnterWork();
    server.ReleaseHeld();
    server.AddRedirect("/start", "/");
    ASSERT_EQ(mkdir(CatalogueFileName, 0755), 0);
    Search({}, "/start");
    EXPECT_EQ(window.Messages(), std::vector<std::string>{StorageFaultText(EISDIR)});
    EXPECT_EQ(StockUrls(), (std::vector<std::string>{server.Url("/start"), server.Url("/next.html")}));
    EXPECT_EQ(NotVisited(server.Url("/start").c_str()), 1);
    EXPECT_EQ(NotVisited(server.Url("/").c_str()), 1);
    EXPECT_EQ(VisitedCount.load(), 0);
}

// A page a MIDI link answered with, read while the page's songs were taken, is undone with
// the page: no longer visited, its MIDI link no longer met, so the next search reads it.
TEST_F(StorageFaultsTest, APageAMidiLinkAnsweredWithReturnsWithItsPage)
{
    EnterWork();
    server.ReleaseHeld();
    server.AddPage("/gate.html", "<a href=\"gate.mid\">Gate</a>");
    server.AddRedirect("/gate.mid", "/notice.html");
    server.AddPage("/notice.html", "<a href=\"s0.mid\">click here to download</a>");
    ASSERT_EQ(mkdir(CatalogueFileName, 0755), 0);
    Search({}, "/gate.html");
    EXPECT_EQ(window.Messages(), std::vector<std::string>{StorageFaultText(EISDIR)});
    EXPECT_EQ(server.RequestCount("/s0.mid"), 1);
    EXPECT_EQ(StockUrls(), std::vector<std::string>{server.Url("/gate.html")});
    EXPECT_EQ(NotVisited(server.Url("/notice.html").c_str()), 1);
    EXPECT_EQ(VisitedCount.load(), 0);
    EXPECT_EQ(MeetMidiLink(server.Url("/gate.mid").c_str()), 1);
}

TEST_F(StorageFaultsTest, AQuotaOrAnIoErrorFromTheDiskStopsTheSearch)
{
    const struct {
        const char* name;
        FileWriteCall writer;
        int error;
        int found;
    } cases[] = {
        {"over quota", OverQuota, EDQUOT, 0},
        {"I/O error on the catalogue", CatalogueBreaksAfterOneLine, EIO, 1},
    };
    server.ReleaseHeld();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory run;
        work = run.Path();
        RecordingWindow caseWindow;
        FileWrite.store(c.writer);
        Search();
        FileWrite.store(write);
        EXPECT_EQ(caseWindow.Messages(), std::vector<std::string>{StorageFaultText(c.error)});
        ASSERT_FALSE(caseWindow.TextsSet(IDC_STATUS).empty());
        EXPECT_EQ(caseWindow.TextsSet(IDC_STATUS).back(), stopped);
        EXPECT_EQ(StockUrls(), (std::vector<std::string>{server.Url("/"), server.Url("/next.html")}));
        EXPECT_EQ(FoundCount.load(), c.found);
        EXPECT_EQ(static_cast<int>(CatalogueLines().size()), c.found);
        EXPECT_EQ(caseWindow.Lines(IDC_FOUND_LIST).size(), static_cast<std::size_t>(c.found));
        for (const std::string& file : DirectoryEntries(work))
            EXPECT_EQ(file.find(".part"), std::string::npos) << file;
        ShutdownCleanup();
        EXPECT_EQ(caseWindow.Messages().size(), 1u);   // nothing more at quitting
    }
}

// The search file's save at the end meets the fault: the songs are all kept, and the
// search ends as a stopped one with the one message.
TEST_F(StorageFaultsTest, ASearchFileThatCannotBeSavedStopsTheSearch)
{
    EnterWork();
    server.ReleaseHeld();
    FileWrite.store(SearchFileBreaks);
    Search();
    FileWrite.store(write);
    EXPECT_EQ(window.Messages(), std::vector<std::string>{StorageFaultText(EIO)});
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), stopped);
    EXPECT_EQ(g_searchStorageFault.load(), EIO);
    EXPECT_EQ(FoundCount.load(), SongCount);
    EXPECT_EQ(CatalogueLines().size(), static_cast<std::size_t>(SongCount));
    EXPECT_NE(access(".tunehound-search", F_OK), 0);
}

// The console: the message once, before the last status; exit status 1; a file size limit
// from an ordinary shell (SIGXFSZ not ignored) is a write error, not a kill.
TEST_F(StorageFaultsTest, TheConsolePrintsOneMessageAndEndsWithStatus1)
{
    server.ReleaseHeld();
    const struct {
        const char* name;
        std::string size;   // of the tmpfs; empty for a plain directory
        bool readOnly;
        rlim_t fileSizeLimit;
        int error;
    } cases[] = {
        {"full tmpfs", "64k", false, 0, ENOSPC},
        {"read-only", "64k", true, 0, EROFS},
        {"ulimit -f 8", "", false, 8192, EFBIG},   // and song 1 too big for it alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        if (!c.size.empty() && !MountWork(c.size, c.readOnly, &why)) {
            std::printf("skipped %s: %s\n", c.name, why.c_str());
            continue;
        }
        if (c.size.empty())
            EnterWork();
        if (c.fileSizeLimit)
            FillCatalogue(c.fileSizeLimit, 60);
        signal(SIGXFSZ, SIG_DFL);
        if (c.fileSizeLimit)
            LimitFileSize(c.fileSizeLimit);
        CliProcess cli({"search", "--max-passes", "1", server.Url("/")});
        if (limited)
            setrlimit(RLIMIT_FSIZE, &unlimited);
        limited = false;
        EXPECT_EQ(cli.Finish(), 1) << cli.Errors();
        char cwd[PathBufferSize];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        std::strcpy(WorkingDirectory, cwd);
        const std::vector<std::string> lines = cli.SearchLines();
        std::vector<std::string> messages;
        for (const std::string& line : lines)
            if (line.rfind("message: ", 0) == 0)
                messages.push_back(line);
        std::vector<std::string> expected = {"message: " + StorageFaultText(c.error)};
        if (c.fileSizeLimit)
            expected.insert(expected.begin(), std::string("message: ") + writeFailed);
        EXPECT_EQ(messages, expected);
        if (!c.readOnly) {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], "message: " + StorageFaultText(c.error));
            EXPECT_EQ(lines.back(), std::string("status: ") + stopped);
        }
        ASSERT_EQ(chdir(directory.Path().c_str()), 0);
        if (mounted)
            umount2(work.c_str(), MNT_DETACH);
        mounted = false;
        for (const std::string& file : DirectoryEntries(work))
            unlink((work + "/" + file).c_str());
        rmdir(work.c_str());
    }
}

TEST(LeftoverFiles, OnlyTheProgramsTemporaryNamesCarryAnOwner)
{
    const std::pair<const char*, long> cases[] = {
        {".tunehound-123.part", 123},
        {".tunehound-123-4.part", 123},
        {".tunehound-123-0.part", 123},
        {".tunehound-search-77.part", 77},
        {".tunehound-9.probe", 9},
        {".tunehound-search", 0},
        {".tunehound-search-77-1.part", 0},
        {".tunehound-search-9.probe", 0},
        {".tunehound-0.part", 0},
        {".tunehound-.part", 0},
        {".tunehound-12x.part", 0},
        {".tunehound-12.part.mid", 0},
        {".tunehound-1234567890.part", 0},
        {"0001_song.mid", 0},
        {"DownloadList.txt", 0},
    };
    for (const auto& [name, owner] : cases)
        EXPECT_EQ(LeftoverFileOwner(name), owner) << name;
}

}  // namespace
