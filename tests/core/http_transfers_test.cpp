// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpClient.h"
#include "support/FixtureServer.h"
#include "support/TrickleServer.h"

namespace {

using std::chrono::milliseconds;

// Takes the whole body of a 2xx response and declines any other, as a download does; or
// declines after the first wantedBytes.
class BodyReceiver final : public HttpReceiver {
public:
    explicit BodyReceiver(std::size_t wantedBytes = ~std::size_t(0)) : wantedBytes_(wantedBytes) {}

    void Opening() override {}
    bool Opened(const HttpResponse& response) override
    {
        status = response.status;
        return status >= 200 && status < 300;
    }
    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
        return body.size() < wantedBytes_;
    }

    long status = 0;
    std::string body;

private:
    const std::size_t wantedBytes_;
};

// Each GET on its own, its clocks starting with its connection.
HttpOutcome Get(const std::string& url, HttpReceiver& receiver)
{
    return PerformGet(url.c_str(), receiver, HttpChainStart());
}

HttpTransfer* Start(const std::string& url, HttpReceiver& receiver)
{
    return StartGet(url.c_str(), receiver, HttpChainStart());
}

// GETs run only while a caller waits: runs them until server has seen a request for path.
bool RunUntilRequested(const FixtureServer& server, const std::string& path)
{
    for (int i = 0; i < 2000 && server.RequestCount(path) == 0; ++i)
        RunGetsForTests(5);
    return server.RequestCount(path) > 0;
}

class HttpTransfersTest : public ::testing::Test {
protected:
    void SetUp() override { LimitConnections(8); }
    void TearDown() override
    {
        ResumeTransfers();
        LimitConnections(1);
    }
};

// A small body that is not wanted is read to its end, so the connection stays; a large one
// is broken off. Either way the caller is told at once that the GET was declined (so with
// one connection the next GET waits for the drain).
TEST_F(HttpTransfersTest, DeclinedSmallBodiesKeepTheirConnection)
{
    LimitConnections(1);
    FixtureServer server(nullptr, true);
    server.AddPage("/error.mid", std::string(60000, 'e'), 500);
    server.AddPage("/big.html", std::string(200000, 'b'));
    server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");

    for (const char* path : {"/missing.mid", "/error.mid", "/missing.mid"}) {
        BodyReceiver declined;
        EXPECT_EQ(Get(server.Url(path), declined), HttpDeclined) << path;
        EXPECT_TRUE(declined.body.empty());
    }
    BodyReceiver song;
    EXPECT_EQ(Get(server.Url("/song.mid"), song), HttpComplete);
    EXPECT_EQ(song.body, FixtureSongBytes());
    EXPECT_EQ(server.ConnectionCount(), 1);

    BodyReceiver firstBytes(10);
    EXPECT_EQ(Get(server.Url("/big.html"), firstBytes), HttpDeclined);
    BodyReceiver after;
    EXPECT_EQ(Get(server.Url("/song.mid"), after), HttpComplete);
    EXPECT_EQ(server.ConnectionCount(), 2);
}

// Two GETs to one host run at once, a third waits for one of them; other hosts do not wait.
TEST_F(HttpTransfersTest, GetsRunSideBySideAtMostTwoToAHost)
{
    FixtureServer site;
    FixtureServer other;
    for (const char* path : {"/1.html", "/2.html", "/3.html"})
        site.AddHeldPage(path, "head of ", path);
    other.AddPage("/other.html", "other page");
    BodyReceiver receivers[3];
    HttpTransfer* held[3];
    for (int i = 0; i < 3; ++i)
        held[i] = Start(site.Url("/" + std::to_string(i + 1) + ".html"), receivers[i]);
    BodyReceiver otherPage;

    EXPECT_EQ(FinishGet(Start(other.Url("/other.html"), otherPage)), HttpComplete);
    EXPECT_EQ(otherPage.body, "other page");
    RunGetsUntil([&] { return receivers[0].body == "head of " && receivers[1].body == "head of "; });
    EXPECT_EQ(GetsInFlight(), 3);
    EXPECT_EQ(GetsInFlightTo(site.Url("/any").c_str()), 3);
    EXPECT_FALSE(RoomForGet(site.Url("/any").c_str()));
    EXPECT_TRUE(RoomForGet(other.Url("/any").c_str()));
    RunGetsForTests(100);
    EXPECT_FALSE(GetEnded(held[0]));
    EXPECT_EQ(site.RequestCount("/3.html"), 0);

    site.ReleaseHeld();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FinishGet(held[i]), HttpComplete);
        EXPECT_EQ(receivers[i].body, "head of /" + std::to_string(i + 1) + ".html");
    }
    EXPECT_EQ(GetsInFlight(), 0);
}

TEST_F(HttpTransfersTest, AStopEndsEveryGetAndADropEndsOne)
{
    FixtureServer site;
    FixtureServer other;
    site.AddHeldPage("/held.html", "head", "tail");
    site.AddSilentRoute("/silent.html");
    other.AddHeldPage("/held.html", "head", "tail");
    BodyReceiver receivers[4];
    HttpTransfer* dropped = Start(other.Url("/held.html"), receivers[0]);
    RunGetsUntil([&] { return receivers[0].body == "head"; });
    DropGet(dropped);
    HttpTransfer* running[] = {
        Start(site.Url("/held.html"), receivers[1]),
        Start(site.Url("/silent.html"), receivers[2]),
        Start(other.Url("/held.html"), receivers[3]),
    };
    ASSERT_TRUE(RunUntilRequested(site, "/silent.html"));
    RunGetsUntil([&] { return receivers[1].body == "head" && receivers[3].body == "head"; });
    RunGetsForTests(100);
    EXPECT_FALSE(GetEnded(running[2]));

    InterruptTransfers();

    for (HttpTransfer* transfer : running)
        EXPECT_EQ(FinishGet(transfer), HttpStopped);
    BodyReceiver later;
    EXPECT_EQ(FinishGet(Start(site.Url("/held.html"), later)), HttpStopped);
    EXPECT_EQ(site.RequestCount("/held.html"), 1);
    EXPECT_EQ(GetsInFlight(), 0);
}

constexpr int LimitScale = 40;   // a GET ends after 3 s, or after 750 ms without 1020 bytes

class HttpTransfersTiming : public HttpTransfersTest {
protected:
    void SetUp() override
    {
        HttpTransfersTest::SetUp();
        ScaleTransferLimitsForTests(LimitScale);
    }
    void TearDown() override
    {
        ScaleTransferLimitsForTests(1);
        HttpTransfersTest::TearDown();
    }
};

// With one connection the second GET waits about 1.2 s for the first, longer than the
// stall window: its clocks start only when it has the connection.
TEST_F(HttpTransfersTiming, AGetsClocksStartWithItsConnection)
{
    LimitConnections(1);
    const std::string body(24000, 'w');
    TrickleServer server(TrickleResponse(body), 0, 2000, milliseconds(100));
    BodyReceiver first;
    BodyReceiver second;
    HttpTransfer* transfers[] = {Start(server.Url("/1.html"), first),
                                 Start(server.Url("/2.html"), second)};

    EXPECT_EQ(FinishGet(transfers[0]), HttpComplete);
    EXPECT_EQ(FinishGet(transfers[1]), HttpComplete);
    EXPECT_EQ(second.body, body);
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(HttpTransfersTiming, AStopEndsEveryGetWithinAFifthOfASecond)
{
    FixtureServer sites[3];
    std::vector<BodyReceiver> receivers(6);
    std::vector<HttpTransfer*> running;
    for (int i = 0; i < 6; ++i) {
        sites[i % 3].AddHeldPage("/held.html", "head", "tail");
        running.push_back(Start(sites[i % 3].Url("/held.html"), receivers[static_cast<size_t>(i)]));
    }
    for (FixtureServer& site : sites)
        ASSERT_TRUE(RunUntilRequested(site, "/held.html"));

    const auto start = std::chrono::steady_clock::now();
    InterruptTransfers();
    for (HttpTransfer* transfer : running)
        EXPECT_EQ(FinishGet(transfer), HttpStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(200));
}

}  // namespace
