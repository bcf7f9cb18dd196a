// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crawler/robots/RobotsGate.h"

namespace {

struct Answer {
    RobotsFetchOutcome outcome;
    std::string body;
};

// What the test's fetch answers for each robots.txt URL (a 404 for any other), and every
// URL it was asked for.
std::map<std::string, Answer> answers;
std::vector<std::string> fetched;

RobotsFetchOutcome FetchFromTable(const char* url, unsigned char* buffer, unsigned int capacity,
                                  unsigned int* length)
{
    fetched.push_back(url);
    const auto found = answers.find(url);
    const Answer answer = found != answers.end() ? found->second : Answer{RobotsClientError, ""};
    *length = static_cast<unsigned int>(std::min<size_t>(answer.body.size(), capacity));
    std::memcpy(buffer, answer.body.data(), *length);
    return answer.outcome;
}

class RobotsGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        answers.clear();
        fetched.clear();
    }

    void ExpectVerdicts(const std::vector<std::pair<const char*, bool>>& cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ(gate->MayFetch(c.first), c.second) << c.first;
    }

    std::unique_ptr<RobotsGate> gate = std::make_unique<RobotsGate>(FetchFromTable);
};

TEST_F(RobotsGateTest, FetchesEachOriginsRobotsTxtOnceAndFollowsItsRules)
{
    answers["http://host/robots.txt"] = {
        RobotsBody,
        "User-agent: *\nDisallow: /private/\nDisallow: /$\nDisallow: /?\nDisallow: /a.html$\n"};
    ExpectVerdicts({
        {"http://host/midi/song.mid", true},
        {"http://host/private/song.mid", false},
        {"http://host/private/", false},
        {"http://host/", false},
        {"http://host", false},      // the path of these two is "/"
        {"http://host?q=1", false},
        {"http://host/index.html?q=1", true},
        {"http://host/a.html#x", false},   // the rules see no fragment
        {"http://host/a.html?#x", true},
        {"http://host#x", false},
        {"http://host/b.html#/a.html", true},
    });
    EXPECT_EQ(fetched, std::vector<std::string>{"http://host/robots.txt"});
}

TEST_F(RobotsGateTest, TellsOriginsApartBySchemeHostAndPort)
{
    answers["http://host/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /a\n"};
    answers["http://host:8080/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /b\n"};
    answers["https://host/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /c\n"};
    answers["http://other.host/robots.txt"] = {RobotsServerError, ""};
    ExpectVerdicts({
        {"http://host/a", false},
        {"http://host/b", true},
        {"http://host:8080/a", true},
        {"http://host:8080/b", false},
        {"https://host/c", false},
        {"https://host/a", true},
        {"http://other.host/a", false},
        {"http://host/c", true},
        // The same origins written otherwise: no new fetch.
        {"HTTP://Host/a", false},
        {"http://user:secret@host:8080/b", false},
    });
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://host/robots.txt",
                                                 "http://host:8080/robots.txt",
                                                 "https://host/robots.txt",
                                                 "http://other.host/robots.txt"}));
}

// Every answer comes with a body that disallows everything: only a 2xx body is rules.
TEST_F(RobotsGateTest, KeepsEachOfTheFourAnswersForTheRun)
{
    const std::pair<RobotsFetchOutcome, bool> cases[] = {
        {RobotsBody, false},
        {RobotsClientError, true},
        {RobotsServerError, false},
        {RobotsNotFetched, true},
    };
    for (const auto& c : cases) {
        SetUp();
        gate = std::make_unique<RobotsGate>(FetchFromTable);
        answers["http://host/robots.txt"] = {c.first, "User-agent: *\nDisallow: /\n"};
        EXPECT_EQ(gate->MayFetch("http://host/a.html"), c.second) << c.first;
        answers["http://host/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /a\n"};
        EXPECT_EQ(gate->MayFetch("http://host/b.html"), c.second) << c.first;
        EXPECT_EQ(fetched.size(), 1u) << c.first;
    }
}

TEST_F(RobotsGateTest, AsksAgainOnlyWhereA5xxWasForgottenOrTheFetchWasStopped)
{
    answers["http://down/robots.txt"] = {RobotsServerError, ""};
    answers["http://kept/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /x\n"};
    answers["http://unreachable/robots.txt"] = {RobotsNotFetched, ""};
    answers["http://stopped/robots.txt"] = {RobotsFetchStopped, ""};
    ExpectVerdicts({
        {"http://down/a", false},
        {"http://kept/x", false},
        {"http://unreachable/x", true},
        {"http://stopped/x", true},
    });
    ASSERT_EQ(fetched.size(), 4u);

    answers["http://down/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /x\n"};
    answers["http://kept/robots.txt"] = {RobotsServerError, ""};
    answers["http://unreachable/robots.txt"] = {RobotsServerError, ""};
    answers["http://stopped/robots.txt"] = {RobotsBody, "User-agent: *\nDisallow: /x\n"};
    ExpectVerdicts({
        {"http://down/a", false},   // still the 5xx until the next search start
        {"http://stopped/x", false},
    });
    gate->ForgetServerErrors();
    ExpectVerdicts({
        {"http://down/a", true},
        {"http://down/x", false},
        {"http://kept/x", false},
        {"http://kept/a", true},
        {"http://unreachable/x", true},
        {"http://stopped/x", false},
    });
    EXPECT_EQ(fetched, (std::vector<std::string>{
                           "http://down/robots.txt", "http://kept/robots.txt",
                           "http://unreachable/robots.txt", "http://stopped/robots.txt",
                           "http://stopped/robots.txt", "http://down/robots.txt"}));
}

TEST_F(RobotsGateTest, LeavesUrlsWithoutAnHttpOriginAlone)
{
    ExpectVerdicts({
        {"ftp://host/a.mid", true},
        {"mailto:someone@host", true},
        {"javascript:void(0)", true},
        {"http://", true},
        {"http:///a.mid", true},
        {"http:host/a.mid", true},
        {"host/a.mid", true},
        {"", true},
    });
    EXPECT_TRUE(fetched.empty());
}

// The fetch is given room for a robots.txt of the whole parsed size.
TEST_F(RobotsGateTest, FollowsARuleFarIntoALargeRobotsTxt)
{
    std::string robots = "User-agent: *\n";
    while (robots.size() < RobotsTxtParseLimit - 1000)
        robots += "# " + std::string(60, '-') + "\n";
    robots += "Disallow: /deep/\n";
    answers["http://host/robots.txt"] = {RobotsBody, robots};
    EXPECT_FALSE(gate->MayFetch("http://host/deep/a.mid"));
    EXPECT_TRUE(gate->MayFetch("http://host/shallow/a.mid"));
}

}  // namespace
