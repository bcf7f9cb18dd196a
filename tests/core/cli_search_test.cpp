// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/RecordingProxy.h"
#include "support/SettingsHome.h"
#include "support/TempDirectory.h"
#include "support/TrickleServer.h"

namespace {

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
        "stock-count: 1",   // the page, not the song
    };
    const std::vector<std::string> lines = cli.SearchLines();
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
    EXPECT_EQ(cli.FinalStatus(), "status: 停止しました。");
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
                        "status: file:///etc/passwdの読み込みに失敗しました。（通信に失敗しました: Unsupported protocol）"),
              lines.end());
    EXPECT_EQ(server.RequestCount("/other.html"), 2);
}

// The kept proxy choice, the environment's by default; --proxy and --no-proxy win for their run.
TEST_F(CliSearchTest, TheProxyIsTheKeptOneUnlessTheCommandLineSaysOtherwise)
{
    const RecordingProxy proxy;
    const std::string given = proxy.HostPort();
    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> options;
        bool environment;   // http_proxy names the proxy
        bool proxied;
    } cases[] = {
        {"nothing kept, the variables", "", {}, true, true},
        {"nothing kept, no variable", "", {}, false, false},
        {"kept host:port", "[search]\nproxy=" + given + "\n", {}, false, true},
        {"kept none", "[search]\nproxy=none\n", {}, true, false},
        {"unreadable is env", "[search]\nproxy=nowhere\n", {}, true, true},
        {"--no-proxy over the kept one", "[search]\nproxy=" + given + "\n", {"--no-proxy"}, false, false},
        {"--proxy over none", "[search]\nproxy=none\n", {"--proxy", given}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingsFile(c.settings);
        if (c.environment)
            setenv("http_proxy", ("http://" + given).c_str(), 1);
        else
            unsetenv("http_proxy");
        const std::size_t proxiedBefore = proxy.Requests().size();   // robots.txt's and the page's
        std::vector<std::string> arguments = {"search", "--max-passes=1"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(server.Url("/other.html"));

        CliProcess cli(arguments);

        ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
        EXPECT_EQ(proxy.Requests().size() - proxiedBefore, c.proxied ? 2u : 0u);
    }
    unsetenv("http_proxy");
    EXPECT_EQ(server.RequestCount("/other.html"), 7);
}

TEST_F(CliSearchTest, NothingToSearchIsError105)
{
    CliProcess cli({"search", "http://"});
    EXPECT_EQ(cli.Finish(), 1);
    EXPECT_EQ(cli.SearchLines(), (std::vector<std::string>{
                               "message: 追加できないURLです。",
                               "message: URLのリストが空です。URLを追加してください。"}));
}

// The figures of the summary line that ends the output: its seconds, and the rest as given.
std::string SummaryFigures(const CliProcess& cli, double* seconds)
{
    const std::vector<std::string> lines = cli.Lines();
    std::smatch match;
    static const std::regex summary("(summary: .*), ([0-9]+\\.[0-9]) s");
    if (lines.empty() || !std::regex_match(lines.back(), match, summary))
        return "";
    *seconds = std::stod(match[2]);
    return match[1];
}

// Pages are the page GETs answered, a 404 and a song at a page URL too; failures are GETs
// of pages and songs alike. A resumed search counts from its own start.
TEST_F(CliSearchTest, TheSummaryCountsTheRunsPagesSongsAndFailures)
{
    const std::string dead = "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort());
    server.AddPage("/index.html", "<a href=\"a.mid\">A</a> <a href=\"b.mid\">B</a> <a href=\"" + dead +
                                      "/c.mid\">C</a> <a href=\"missing.html\">M</a> <a href=\"" + dead +
                                      "/dead.html\">D</a> <a href=\"tune.cgi\">T</a>");
    server.AddPage("/a.mid", FixtureSongBytes(0x40), 200, "audio/midi");
    server.AddPage("/b.mid", FixtureSongBytes(0x40), 200, "audio/midi");
    server.AddPage("/tune.cgi", FixtureSongBytes(0x41), 200, "audio/midi");
    const struct {
        std::vector<std::string> arguments;
        std::string figures;
    } runs[] = {
        {{"search", "--max-passes=1", server.Url("/index.html")},
         "summary: 1 pages, 1 songs saved, 1 already held, 1 failed"},
        {{"search", "--resume"}, "summary: 2 pages, 1 songs saved, 0 already held, 1 failed"},
    };
    for (const auto& run : runs) {
        const auto start = std::chrono::steady_clock::now();
        CliProcess cli(run.arguments);
        ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double seconds = -1;
        EXPECT_EQ(SummaryFigures(cli, &seconds), run.figures) << cli.Output();
        EXPECT_GE(seconds, 0.0);
        EXPECT_LE(seconds, elapsed + 0.05);
    }
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")),
              "0000,A," + server.Url("/a.mid") + "\r\n0001,T," + server.Url("/tune.cgi") + "\r\n");
}

// 1 for a search that read no page, unless it was stopped: a page that answered with any
// status was read.
TEST_F(CliSearchTest, TheExitStatusTellsASearchThatReadNoPage)
{
    const std::string dead = "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/";
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string figures;
    } cases[] = {
        {{"search", dead}, 1, "summary: 0 pages, 0 songs saved, 0 already held, 1 failed"},
        {{"search", "--max-passes=1", dead, server.Url("/other.html")}, 0,
         "summary: 0 pages, 0 songs saved, 0 already held, 1 failed"},
        {{"search", server.Url("/gone.html")}, 0, "summary: 1 pages, 0 songs saved, 0 already held, 0 failed"},
        {{"search", "http://"}, 1, "summary: 0 pages, 0 songs saved, 0 already held, 0 failed"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.arguments.back());
        CliProcess cli(each.arguments);
        EXPECT_EQ(cli.Finish(), each.status) << cli.Errors();
        double seconds = -1;
        EXPECT_EQ(SummaryFigures(cli, &seconds), each.figures) << cli.Output();
    }

    // Stopped a second into a page that never comes: 0, and the seconds run from the start.
    TrickleServer silent(TrickleResponse("never"), 0, 0, std::chrono::milliseconds(0));
    CliProcess stopped({"search", "--no-robots", silent.Url("/")});
    ASSERT_TRUE(silent.WaitForConnection());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stopped.Signal(SIGTERM);
    EXPECT_EQ(stopped.Finish(), 0);
    double seconds = -1;
    EXPECT_EQ(SummaryFigures(stopped, &seconds), "summary: 0 pages, 0 songs saved, 0 already held, 1 failed");
    EXPECT_GE(seconds, 1.0);
    EXPECT_EQ(stopped.FinalStatus(), "status: 停止しました。");
}

// The search's output is written as it goes: a reader that stops reading holds the search
// thread in a write, where the first signal cannot end it, and the second ends the process.
TEST_F(CliSearchTest, ASecondSignalEndsAProcessWhoseOutputIsNotRead)
{
    std::string page;
    for (int i = 0; i < 400; ++i)
        page += "<a href=\"" + std::string(200, 'n') + std::to_string(i) + ".mid\">S</a>\n";
    server.AddPage("/many.html", page);
    const struct {
        int first;
        int second;
    } signalPairs[] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}};
    for (const auto& signals : signalPairs) {
        SCOPED_TRACE(strsignal(signals.first));
        const std::size_t requestsBefore = server.Requests().size();
        CliProcess cli({"search", server.Url("/many.html")});
        size_t requests = 0;
        for (int wait = 0; wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::size_t made = server.Requests().size() - requestsBefore;
            if (made == requests && requests > 50)
                break;
            requests = made;
        }
        ASSERT_LT(requests, 400u);

        cli.Signal(signals.first);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cli.Signal(signals.second);
        EXPECT_EQ(cli.Finish(), 128 + signals.second);
    }
}

// Serial, as it measures time: Ctrl-C, SIGTERM or SIGHUP ends a fetch that a server would
// otherwise hold for minutes, and the command ends at once with the search saved.
class CliSearchTiming : public CliSearchTest {};

TEST_F(CliSearchTiming, ASignalStopsAFetchFromATricklingServerAtOnce)
{
    const std::string body = "<a href=\"x.html\">X</a>" + std::string(5000, ' ');
    const std::string response = TrickleResponse(body);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDirectory search;
        TrickleServer trickle(response, response.size() - body.size(), 1, std::chrono::milliseconds(333));
        const std::string url = trickle.Url("/page.html");
        CliProcess cli({"search", "--no-robots", url, server.Url("/other.html")});
        ASSERT_TRUE(cli.WaitForOutput("status: " + url + "を読み込みました。", std::chrono::seconds(20)));

        const auto stop = std::chrono::steady_clock::now();
        cli.Signal(signal);
        EXPECT_EQ(cli.Finish(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(1500));
        const std::vector<std::string> lines = cli.SearchLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "status: " + url + "の読み込みに失敗しました。"),
                  lines.end());
        EXPECT_EQ(cli.FinalStatus(), "status: 停止しました。");
        // Fetched ahead perhaps, but never taken.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "status: " + server.Url("/other.html") + "の読み込み中です。"),
                  lines.end());
        EXPECT_EQ(DirectoryEntries(search.Path()), std::vector<std::string>{".tunehound-search"});
    }
}

}  // namespace
