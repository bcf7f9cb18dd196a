#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FixtureServer.h"
#include "support/TempDirectory.h"

#ifdef TUNEHOUND_CLI

namespace {

// tunehound-cli running in the current directory, its standard output and error in pipes.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments)
    {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        // Built before the fork: the child of a threaded process may only call what is
        // async-signal-safe until it execs.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TUNEHOUND_CLI));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            execv(TUNEHOUND_CLI, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    void Interrupt() { kill(pid_, SIGINT); }

    // Waits for the process to end; its exit status, or 128 + the signal that ended it.
    int Finish()
    {
        output_ = ReadAll(out_);
        errors_ = ReadAll(err_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream stream(output_);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }
    const std::string& Errors() const { return errors_; }

private:
    static std::string ReadAll(int descriptor)
    {
        std::string text;
        char chunk[4096];
        for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(got));
        close(descriptor);
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
};

class CliSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.AddPage("/", "<a href=\"song.mid\">Song</a> <a href=\"other.html\">Other</a>");
        server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
        server.AddPage("/other.html", "<a href=\"/\">Home</a>");
    }

    std::string Status(const std::string& path, const char* phrase)
    {
        return "status: " + server.Url(path) + phrase;
    }

    TempDirectory directory;
    FixtureServer server;
};

TEST_F(CliSearchTest, SavesAndCataloguesEveryMidiFileAndPrintsEachWrite)
{
    CliProcess cli({"search", server.Url("/")});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();

    const std::string page = "<a href=\"song.mid\">Song</a> <a href=\"other.html\">Other</a>";
    const std::vector<std::string> firstPass = {
        "stock-count: 1",
        Status("/", "の読み込み中です。"),
        Status("/", "を読み込みました。"),
        "page: " + std::to_string(page.size()) + " bytes",
        Status("/song.mid", "の読み込み中です。"),
        Status("/song.mid", "を読み込みました。"),
        "found: Song",
        "found-count: 1",
        "stock-count: 2",
    };
    const std::vector<std::string> lines = cli.Lines();
    ASSERT_GE(lines.size(), firstPass.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + firstPass.size()), firstPass);
    EXPECT_EQ(lines.back(), "status: URLを全て処理しました。");
    EXPECT_EQ(ReadFileBytes(directory.File("0000_song.mid")), FixtureSongBytes());
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,Song," + server.Url("/song.mid") + "\r\n");
}

TEST_F(CliSearchTest, MaxPassesStopsAtTheEndOfThatPass)
{
    CliProcess cli({"search", "--max-passes", "1", server.Url("/")});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
    EXPECT_EQ(cli.Lines().back(), "status: 停止しました。");
    EXPECT_EQ(server.RequestCount("/other.html"), 0);
    EXPECT_EQ(server.RequestCount("/song.mid"), 1);
}

TEST_F(CliSearchTest, RefusedUrlsPrintTheRefusalAndAreSkipped)
{
    CliProcess cli({"search", "http://", server.Url("/other.html"), server.Url("/other.html")});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
    const std::vector<std::string> lines = cli.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "message: 追加できないURLです。"), 2);
    EXPECT_EQ(server.RequestCount("/other.html"), 1);
}

TEST_F(CliSearchTest, NoCheckAddsEveryUrlAsTyped)
{
    CliProcess cli({"search", "--no-check", "file:///etc/passwd", server.Url("/other.html"),
                    server.Url("/other.html")});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
    const std::vector<std::string> lines = cli.Lines();
    EXPECT_EQ(lines.front(), "stock-count: 1");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "status: file:///etc/passwdの読み込みに失敗しました。"),
              lines.end());
    EXPECT_EQ(server.RequestCount("/other.html"), 2);
}

TEST_F(CliSearchTest, NothingToSearchIsError105)
{
    CliProcess cli({"search", "http://"});
    EXPECT_EQ(cli.Finish(), 1);
    EXPECT_EQ(cli.Lines(), (std::vector<std::string>{
                               "message: 追加できないURLです。",
                               "message: URLのリストが空です。URLを追加してください。"}));
}

TEST_F(CliSearchTest, BadArgumentsPrintTheUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {"search"},
        {"search", "--max-passes"},
        {"search", "--max-passes", "0", "http://host/"},
        {"search", "--max-passes", "two", "http://host/"},
        {"search", "--verbose", "http://host/"},
    };
    for (const auto& arguments : cases) {
        CliProcess cli(arguments);
        EXPECT_EQ(cli.Finish(), 2);
        EXPECT_NE(cli.Errors().find("usage: tunehound-cli search"), std::string::npos);
        EXPECT_TRUE(cli.Lines().empty());
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CliSearchTest, CtrlCMakesTheStopRequest)
{
    server.AddHeldPage("/held.html", "<a href=\"a.html\">A</a>", "<a href=\"b.html\">B</a>");

    CliProcess stopped({"search", server.Url("/held.html"), server.Url("/other.html")});
    ASSERT_TRUE(server.WaitForRequest("/held.html"));
    stopped.Interrupt();
    // The console looks at its interrupts every 10 ms; give it ample time before the pass ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.ReleaseHeld();
    EXPECT_EQ(stopped.Finish(), 0);
    EXPECT_EQ(stopped.Lines().back(), "status: 停止しました。");
    EXPECT_EQ(server.RequestCount("/other.html"), 0);
}

TEST_F(CliSearchTest, ASecondCtrlCEndsTheProcessDuringAFetch)
{
    server.AddSilentRoute("/silent.html");
    CliProcess cli({"search", server.Url("/silent.html")});
    ASSERT_TRUE(server.WaitForRequest("/silent.html"));
    cli.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cli.Interrupt();
    EXPECT_EQ(cli.Finish(), 130);
}

}  // namespace

#endif
