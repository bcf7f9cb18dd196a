// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CliProcess.h"
#include "support/FixtureServer.h"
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
                        "status: file:///etc/passwdの読み込みに失敗しました。（通信に失敗しました: Unsupported protocol）"),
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

// The search's output is written as it goes: a reader that stops reading holds the search
// thread in a write, where the first Ctrl-C cannot end it, and the second ends the process.
TEST_F(CliSearchTest, ASecondCtrlCEndsAProcessWhoseOutputIsNotRead)
{
    std::string page;
    for (int i = 0; i < 400; ++i)
        page += "<a href=\"" + std::string(200, 'n') + std::to_string(i) + ".mid\">S</a>\n";
    server.AddPage("/many.html", page);
    CliProcess cli({"search", server.Url("/many.html")});
    size_t requests = 0;
    for (int wait = 0; wait < 100; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (server.Requests().size() == requests && requests > 50)
            break;
        requests = server.Requests().size();
    }
    ASSERT_LT(requests, 400u);

    cli.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cli.Interrupt();
    EXPECT_EQ(cli.Finish(), 130);
}

// Serial, as it measures time: the first Ctrl-C ends a fetch that a server would otherwise
// hold for minutes.
class CliSearchTiming : public CliSearchTest {};

TEST_F(CliSearchTiming, CtrlCStopsAFetchFromATricklingServerAtOnce)
{
    const std::string body = "<a href=\"x.html\">X</a>" + std::string(5000, ' ');
    const std::string response = TrickleResponse(body);
    TrickleServer trickle(response, response.size() - body.size(), 1, std::chrono::milliseconds(333));
    const std::string url = trickle.Url("/page.html");
    CliProcess cli({"search", "--no-robots", url, server.Url("/other.html")});
    ASSERT_TRUE(cli.WaitForOutput("status: " + url + "を読み込みました。", std::chrono::seconds(20)));

    const auto stop = std::chrono::steady_clock::now();
    cli.Interrupt();
    ASSERT_TRUE(cli.WaitForOutput("status: 停止しました。", std::chrono::seconds(20)));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(1500));

    EXPECT_EQ(cli.Finish(), 0);
    const std::vector<std::string> lines = cli.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "status: " + url + "の読み込みに失敗しました。"),
              lines.end());
    EXPECT_EQ(lines.back(), "status: 停止しました。");
    // Fetched ahead perhaps, but never taken.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "status: " + server.Url("/other.html") + "の読み込み中です。"),
              lines.end());
}

}  // namespace
