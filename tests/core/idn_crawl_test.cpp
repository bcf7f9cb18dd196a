// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts written in any script, crawled through a proxy that serves every name from one
// fixture site: requests, keys and catalogue lines hold the A-label form, the status lines
// the host as written, in the window and in the console whatever its locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "crawler/SearchLoop.h"
#include "platform/HttpClient.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/RecordingProxy.h"
#include "support/StartedProgramFixture.h"

namespace {

const std::string japanese = "http://ドメイン.example";
const std::string japaneseKey = "http://xn--eckwd4c7c.example";
const std::string german = "http://bücher.example";
const std::string germanKey = "http://xn--bcher-kva.example";

class IdnCrawlTest : public StartedProgramFixture {
protected:
    void SetUp() override
    {
        StartedProgramFixture::SetUp();
        server.AddPage("/", "<a href=\"song.mid\">Song</a> <a href=\"http://Bücher.example/other.html\">Other</a>");
        server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
        server.AddPage("/other.html", "other");
    }

    bool Proxied(const std::string& url)
    {
        const std::vector<std::string> lines = proxy.Requests();
        return std::find(lines.begin(), lines.end(), "GET " + url + " HTTP/1.1") != lines.end();
    }

    RecordingProxy proxy{server.Port()};
};

TEST_F(IdnCrawlTest, TheWindowRequestsAndCataloguesTheALabelAndShowsTheHostAsWritten)
{
    UseProxy(ProxyChoice::Given, proxy.HostPort().c_str());
    Search({japanese + "/"});

    for (const std::string& url : {japaneseKey + "/", japaneseKey + "/song.mid", germanKey + "/other.html"})
        EXPECT_TRUE(Proxied(url)) << url;
    EXPECT_EQ(server.Requests().front().host, "xn--eckwd4c7c.example");
    const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
    for (const std::string& shown : {japanese + "/を読み込みました。", japanese + "/song.midを読み込みました。",
                                     german + "/other.htmlを読み込みました。"})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), shown), statuses.end()) << shown;
    EXPECT_EQ(ReadFileBytes(directory.File("DownloadList.txt")), "0000,Song," + japaneseKey + "/song.mid\r\n");
    UseProxy(ProxyChoice::Environment, "");
}

// The console sets no locale; with URLのチェック off the URL is taken as typed, and the
// request still carries its A-label.
TEST_F(IdnCrawlTest, TheConsoleDoesTheSameInTheCLocale)
{
    setenv("LC_ALL", "C", 1);
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        std::vector<std::string> arguments = {"search", "--proxy", proxy.HostPort(), japanese + "/song.mid"};
        if (!checked)
            arguments.insert(arguments.begin() + 1, "--no-check");
        CliProcess cli(arguments);
        ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
        const std::vector<std::string> lines = cli.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "status: " + japanese + "/song.midを読み込みました。"),
                  lines.end());
    }
    unsetenv("LC_ALL");
    const std::vector<std::string> proxied = proxy.Requests();
    EXPECT_EQ(std::count(proxied.begin(), proxied.end(), "GET " + japaneseKey + "/song.mid HTTP/1.1"), 2);
}

}  // namespace
