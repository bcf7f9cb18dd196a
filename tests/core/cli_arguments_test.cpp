// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli's command lines: the help of the program and of each command, the version,
// both forms of an option's value, and every wrong command line named with its usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/TempDirectory.h"

namespace {

const char programUsage[] = "usage: tunehound-cli [-C DIR] search";
const char searchUsage[] = "usage: tunehound-cli search [OPTION...] URL...";
const char playUsage[] = "usage: tunehound-cli play [--loop] FILE...";
const char renderUsage[] = "usage: tunehound-cli render FILE.mid OUT.wav";

struct ArgumentCase {
    std::vector<std::string> arguments;
    int status;
    std::string output;   // what standard output begins with
    std::string errors;   // what standard error begins with
};

class CliArgumentsTest : public ::testing::Test {
protected:
    void Check(const std::vector<ArgumentCase>& cases)
    {
        for (const ArgumentCase& each : cases) {
            std::string line;
            for (const std::string& argument : each.arguments)
                line += " " + argument;
            SCOPED_TRACE(line);
            CliProcess cli(each.arguments);
            EXPECT_EQ(cli.Finish(), each.status);
            EXPECT_EQ(cli.Output().substr(0, each.output.size()), each.output);
            EXPECT_EQ(cli.Errors().substr(0, each.errors.size()), each.errors);
            EXPECT_EQ(cli.Output().empty(), each.output.empty()) << cli.Output();
            EXPECT_EQ(cli.Errors().empty(), each.errors.empty()) << cli.Errors();
        }
    }

    TempDirectory directory;
    FixtureServer server;
};

TEST_F(CliArgumentsTest, HelpAndVersionGoToStandardOutput)
{
    Check({
        {{"--help"}, 0, programUsage, ""},
        {{"-h"}, 0, programUsage, ""},
        {{"-C", "x", "--help", "search"}, 0, programUsage, ""},
        {{"--version"}, 0, "Tunehound Ver 1.1\n", ""},
        {{"search", "-h"}, 0, searchUsage, ""},
        {{"search", "http://host/", "--help"}, 0, searchUsage, ""},
        {{"play", "--help"}, 0, playUsage, ""},
        {{"render", "-h"}, 0, renderUsage, ""},
    });
    EXPECT_TRUE(DirectoryEntries(directory.Path()).empty());
    EXPECT_TRUE(server.Requests().empty());
}

// Each wrong command line is named first, then the usage of the program or the command.
TEST_F(CliArgumentsTest, AWrongCommandLineIsNamedWithItsUsageAndStatus2)
{
    const std::string url = server.Url("/");
    auto refused = [](const std::string& error, const char* usage) {
        return "tunehound-cli: " + error + "\n" + usage;
    };
    Check({
        {{}, 2, "", refused("no command given", programUsage)},
        {{"find", url}, 2, "", refused("unknown command: find", programUsage)},
        {{"--verbose", "search", url}, 2, "", refused("unknown option: --verbose", programUsage)},
        {{"-x"}, 2, "", refused("unknown option: -x", programUsage)},
        {{"-C"}, 2, "", refused("option needs a value: -C", programUsage)},
        {{"--version=2"}, 2, "", refused("option takes no value: --version", programUsage)},
        {{"search"}, 2, "", refused("no URL given", searchUsage)},
        {{"search", url, "--max-passes"}, 2, "", refused("option needs a value: --max-passes", searchUsage)},
        {{"search", "--max-passes", "0", url}, 2, "",
         refused("--max-passes takes a number from 1 to 1000000000, not 0", searchUsage)},
        {{"search", "--max-passes=two", url}, 2, "",
         refused("--max-passes takes a number from 1 to 1000000000, not two", searchUsage)},
        {{"search", "--connections=17", url}, 2, "",
         refused("--connections takes a number from 1 to 16, not 17", searchUsage)},
        {{"search", "--resume=yes"}, 2, "", refused("option takes no value: --resume", searchUsage)},
        {{"search", "--no", url}, 2, "",
         refused("ambiguous option: --no (--no-proxy, --no-robots, --no-check)", searchUsage)},
        {{"search", "--proxy=proxy.example", url}, 2, "",
         refused("--proxy takes HOST:PORT, not proxy.example", searchUsage)},
        {{"search", "--proxy", "proxy.example:8080", "--no-proxy", url}, 2, "",
         refused("--proxy and --no-proxy go one at a time", searchUsage)},
        {{"search", "-v", url}, 2, "", refused("unknown option: -v", searchUsage)},
        {{"play"}, 2, "", refused("no FILE given", playUsage)},
        {{"play", "--loop=1", "a.mid"}, 2, "", refused("option takes no value: --loop", playUsage)},
        {{"render", "a.mid"}, 2, "", refused("render takes FILE.mid and OUT.wav", renderUsage)},
        {{"render", "--gain", "a.mid", "b.wav"}, 2, "", refused("unknown option: --gain", renderUsage)},
    });
    EXPECT_TRUE(server.Requests().empty());
}

// --NAME=VALUE and --NAME VALUE, before or after the URLs, a long name cut short while it
// names one option.
TEST_F(CliArgumentsTest, AnOptionsValueComesEitherWayAndAnywhere)
{
    server.AddPage("/", "<a href=\"one.html\">1</a>");
    server.AddPage("/one.html", "one");
    const std::vector<std::vector<std::string>> forms = {
        {"search", "--max-passes=1", server.Url("/")},
        {"search", server.Url("/"), "--max-passes", "1"},
        {"search", "--max=1", "--connections=1", server.Url("/")},
    };
    for (const std::vector<std::string>& form : forms) {
        CliProcess cli(form);
        ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
        EXPECT_EQ(cli.FinalStatus(), "status: 停止しました。");
    }
    EXPECT_EQ(server.RequestCount("/"), 3);
    EXPECT_EQ(server.RequestCount("/one.html"), 0);
}

}  // namespace
