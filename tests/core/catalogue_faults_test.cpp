// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue and the saved files under faults: short writes (a file size limit) and
// kills at any moment of a run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "collect/CatalogueLine.h"
#include "collect/MidiDownload.h"
#include "collect/SavedNames.h"
#include "crawler/CrawlLists.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

namespace {

const char writeFailed[] = "ファイルの書き込みに失敗しました。";

// AppendDownloadList's errno, 0 when appended.
int Append(int number, const char* title, const char* url)
{
    off_t before = 0;
    off_t after = 0;
    return AppendDownloadList(number, title, url, &before, &after);
}

// Runs step in a child process whose files may grow to at most fileSizeLimit bytes, with
// SIGXFSZ ignored so that a write past the limit comes up short instead of ending it. The
// child's exit status says whether step returned true and showed nothing.
int RunUnderFileSizeLimit(rlim_t fileSizeLimit, const std::function<bool()>& step)
{
    const pid_t child = fork();
    if (child == 0) {
        RecordingWindow window;
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        const bool stepped = step();
        _exit(stepped && window.Messages().empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CatalogueFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureWorkingDirectory(); }

    std::string DownloadList() { return ReadFileBytes(directory.File("DownloadList.txt")); }

    TempDirectory directory;
    RecordingWindow window;
};

TEST_F(CatalogueFaultsTest, AShortCatalogueWriteIsCutBackAndTheNextLineIsWhole)
{
    const std::string first = "0000,Old,http://host/old.mid\r\n";
    WriteFileBytes("DownloadList.txt", std::vector<unsigned char>(first.begin(), first.end()));

    EXPECT_EQ(RunUnderFileSizeLimit(first.size() + 10,
                                    [] { return Append(1, "Song", "http://host/song.mid") == EFBIG; }),
              0);
    EXPECT_EQ(DownloadList(), first);

    EXPECT_EQ(Append(2, "Next", "http://host/next.mid"), 0);
    EXPECT_EQ(DownloadList(), first + "0002,Next,http://host/next.mid\r\n");
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(CatalogueFaultsTest, ALineLeftUnfinishedIsEndedBeforeTheNextOne)
{
    const std::string broken = "0082,song 82,htt";
    WriteFileBytes("DownloadList.txt", std::vector<unsigned char>(broken.begin(), broken.end()));
    EXPECT_EQ(Append(0, "New", "http://host/new.mid"), 0);
    EXPECT_EQ(DownloadList(), broken + "\r\n0000,New,http://host/new.mid\r\n");
}

// A download cut short by the file size limit leaves neither its temporary file nor a saved
// one. The limit is set in this process (a child forked beside the server's threads may
// hang), and it bounds files only, never the pipes the test's output goes to.
TEST_F(CatalogueFaultsTest, AFailedSaveKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    const std::vector<unsigned char> earlier = {'o', 'l', 'd'};
    WriteFileBytes("0000_song.mid", earlier);
    FixtureServer server;
    server.AddPage("/song.mid", std::string("MThd\0\0\0\6", 8) + std::string(5000, 'n'));
    const std::string url = server.Url("/song.mid");
    rlimit unlimited = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit limited = unlimited;
    limited.rlim_cur = 1000;
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    int number = -1;
    const SongSave kept = DownloadMidi(url.c_str(), url.c_str(), "Song", &number, nullptr);

    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(kept.result, SongSave::NotSaved);   // a file too big for the limit: that file alone
    EXPECT_EQ(window.Messages(), std::vector<std::string>{writeFailed});
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), "old");
    EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"0000_song.mid"});
}

// A site of big MIDI files, each with its own bytes, so that a half-written file shows.
class KilledRunTest : public ::testing::Test {
protected:
    static constexpr int SongCount = 12;

    void SetUp() override
    {
        std::string page;
        for (int i = 0; i < SongCount; ++i) {
            const std::string path = "/song" + std::to_string(i) + ".mid";
            songs[server.Url(path)] =
                std::string("MThd\0\0\0\6", 8) + std::string(200000, static_cast<char>('a' + i));
            server.AddPage(path, songs[server.Url(path)], 200, "audio/midi");
            page += "<a href=\"" + path.substr(1) + "\">Song " + std::to_string(i) + "</a>\n";
        }
        server.AddPage("/", page);
    }

    // Every line of DownloadList.txt is whole, every file it names that exists holds all
    // the bytes the server sent for it, and every song file is named by a line.
    void ExpectWholeCatalogue(int kill)
    {
        std::set<std::string> named;
        const std::string list = ReadFileBytes(directory.File("DownloadList.txt"));
        ASSERT_TRUE(list.empty() || list.compare(list.size() - 2, 2, "\r\n") == 0)
            << "kill " << kill << ": the catalogue ends inside a line";
        for (size_t start = 0, end; start < list.size(); start = end + 2) {
            end = list.find("\r\n", start);
            const std::string line = list.substr(start, end - start);
            const std::string url = line.substr(line.rfind(',') + 1);
            ASSERT_EQ(songs.count(url), 1u) << "kill " << kill << ": broken line " << line;
            char name[PathBufferSize];
            SavedFileName(std::stoi(line.substr(0, line.find(','))), url.c_str(), name);
            named.insert(name);
            if (access(name, F_OK) == 0) {
                ASSERT_EQ(ReadFileBytes(directory.File(name)), songs[url])
                    << "kill " << kill << ": " << name << " is not whole";
            }
        }
        for (const std::string& file : DirectoryEntries(directory.Path())) {
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".mid") == 0) {
                EXPECT_EQ(named.count(file), 1u) << "kill " << kill << ": " << file << " is catalogued nowhere";
            }
        }
    }

    void RemoveSavedSongs()
    {
        for (const std::string& name : DirectoryEntries(directory.Path()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0)
                unlink(directory.File(name).c_str());
    }

    TempDirectory directory;
    FixtureServer server;
    std::map<std::string, std::string> songs;   // by URL
};

TEST_F(KilledRunTest, AKillAtAnyMomentOfASecondRunLeavesWholeLinesAndWholeFiles)
{
    const auto started = std::chrono::steady_clock::now();
    {
        CliProcess first({"search", server.Url("/")});
        ASSERT_EQ(first.Finish(), 0) << first.Errors();
    }
    const auto runTime = std::chrono::steady_clock::now() - started;
    ExpectWholeCatalogue(0);

    constexpr int Kills = 30;
    for (int kill = 1; kill <= Kills; ++kill) {
        RemoveSavedSongs();   // so that the run downloads them again, its lines joining the others
        CliProcess second({"search", server.Url("/")});
        ASSERT_TRUE(second.Started());
        std::this_thread::sleep_for(runTime * kill / Kills);
        second.Kill();
        second.Finish();
        ExpectWholeCatalogue(kill);
    }

    // The next start removes what the killed runs left in hand, and nothing else.
    WriteFileText(directory.File(".tunehound-1.part"), "init's, running");
    CliProcess last({"search", server.Url("/")});
    ASSERT_EQ(last.Finish(), 0) << last.Errors();
    for (const std::string& file : DirectoryEntries(directory.Path())) {
        if (file.compare(0, 11, ".tunehound-") == 0) {
            EXPECT_TRUE(file == ".tunehound-search" || file == ".tunehound-1.part") << file;
        }
    }
}

}  // namespace
