// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "crawler/PageFetch.h"
#include "platform/HttpClient.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/TestCertificate.h"
#include "support/TrickleServer.h"
#include "support/ZlibBytes.h"

namespace {

using std::chrono::milliseconds;

const char reading[] = "の読み込み中です。";
const char read[] = "を読み込みました。";
const char failed[] = "の読み込みに失敗しました。";
const char timedOut[] = "の読み込みに失敗しました。（時間切れです）";

std::string Gzipped(const std::string& text)
{
    return Compressed(text, 15 + 16);
}

HttpOutcome GetOnce(const char* url, HttpReceiver& receiver)
{
    return PerformGet(url, receiver, std::chrono::steady_clock::now());
}

// Records what a GET hands over, and wants no more from the moment it is told to stop.
class RecordingReceiver final : public HttpReceiver {
public:
    explicit RecordingReceiver(bool wantsBody = true, std::size_t wantsBytes = ~std::size_t(0))
        : wantsBody_(wantsBody), wantsBytes_(wantsBytes)
    {
    }

    void Opening() override {}
    bool Opened(const HttpResponse& response) override
    {
        status = response.status;
        finalUrl = response.finalUrl;
        contentType = response.contentType;
        location = response.location;
        return wantsBody_;
    }
    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
        return body.size() < wantsBytes_;
    }

    long status = 0;
    std::string finalUrl;
    std::string contentType;
    std::string location;
    std::string body;

private:
    const bool wantsBody_;
    const std::size_t wantsBytes_;
};

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override { ResumeTransfers(); }

    std::vector<std::string> Statuses(const std::string& url, std::vector<const char*> phrases)
    {
        std::vector<std::string> texts;
        for (const char* phrase : phrases)
            texts.push_back(url + phrase);
        return texts;
    }

    RecordingWindow window;
};

TEST_F(HttpClientTest, SuccessiveGetsToOneHostShareOneConnection)
{
    FixtureServer server(nullptr, true);
    server.AddPage("/a.html", "a");
    server.AddRedirect("/moved.html", "/b.html");
    server.AddPage("/b.html", "b");
    server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
    RecordingReceiver song;

    FetchPage(server.Url("/a.html").c_str());
    FetchPage(server.Url("/moved.html").c_str());
    EXPECT_EQ(GetOnce(server.Url("/song.mid").c_str(), song), HttpComplete);
    FetchPage(server.Url("/missing.html").c_str());

    // The redirect's hop asks the origin's robots.txt first.
    EXPECT_EQ(server.Requests().size(), 6u);
    EXPECT_EQ(server.RequestCount("/robots.txt"), 1);
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_EQ(song.body, FixtureSongBytes());
}

// The buffer's limit and the saved bytes are those of the decoded body.
TEST_F(HttpClientTest, CompressedBodiesArriveDecoded)
{
    FixtureServer server;
    const std::string page = std::string(PageBufferSize + 5000, 'a');
    server.AddEncodedPage("/big.html", Gzipped(page), "gzip", "application/octet-stream");
    server.AddEncodedPage("/song.mid", Gzipped(FixtureSongBytes()), "gzip", "audio/midi");
    RecordingReceiver song;

    FetchPage(server.Url("/big.html").c_str());
    ASSERT_EQ(GetOnce(server.Url("/song.mid").c_str(), song), HttpComplete);

    EXPECT_EQ(PageLength, PageBufferSize);
    EXPECT_EQ(std::string(PageBuffer), std::string(PageBufferSize - 1, 'a'));
    EXPECT_EQ(song.body, FixtureSongBytes());
    for (const FixtureServer::Request& request : server.Requests())
        EXPECT_NE(request.acceptEncoding.find("gzip"), std::string::npos);
}

TEST_F(HttpClientTest, HttpsIsFetchedWhenTheCertificateVerifies)
{
    const TestCertificate trusted;
    const TestCertificate unknown;
    FixtureServer site(&trusted, true);
    FixtureServer stranger(&unknown);
    site.AddPage("/a.html", "secure page");
    site.AddPage("/b.html", "second page");
    stranger.AddPage("/a.html", "unverified page");
    TrustCertificatesForTests(trusted.Pem().c_str());

    const std::string url = site.Url("/a.html");
    FetchPage(url.c_str());
    EXPECT_STREQ(PageBuffer, "secure page");
    EXPECT_EQ(window.TextsSet(IDC_STATUS), Statuses(url, {reading, read}));
    FetchPage(site.Url("/b.html").c_str());
    EXPECT_STREQ(PageBuffer, "second page");
    EXPECT_EQ(site.ConnectionCount(), 1);

    const std::string strange = stranger.Url("/a.html");
    FetchPage(strange.c_str());
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), strange + failed + "（証明書を確認できません）");
    EXPECT_EQ(PageLength, 0u);
    EXPECT_TRUE(stranger.Requests().empty());
}

TEST_F(HttpClientTest, InterruptTransfersEndsTheTransferAndHoldsGetsUntilResumed)
{
    FixtureServer server;
    server.AddSilentRoute("/silent.html");
    server.AddPage("/after.html", "after");
    const std::string url = server.Url("/silent.html");
    auto fetch = std::async(std::launch::async, [&] { FetchPage(url.c_str()); });
    ASSERT_TRUE(server.WaitForRequest("/silent.html"));

    InterruptTransfers();

    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(window.TextsSet(IDC_STATUS), Statuses(url, {reading, failed}));
    FetchPage(server.Url("/after.html").c_str());
    EXPECT_EQ(server.RequestCount("/after.html"), 0);
    ResumeTransfers();
    FetchPage(server.Url("/after.html").c_str());
    EXPECT_STREQ(PageBuffer, "after");
}

// A transfer ended after its headers, or after part of its body, still could not be opened.
TEST_F(HttpClientTest, AnInterruptedTransferFailsWhateverHadArrived)
{
    FixtureServer server;
    server.AddHeldPage("/held.html", "the first part", " and the rest");
    const std::string url = server.Url("/held.html");
    auto fetch = std::async(std::launch::async, [&] { FetchPage(url.c_str()); });
    ASSERT_TRUE(window.WaitFor([&] { return window.GetText(IDC_STATUS) == url + read; }));

    InterruptTransfers();

    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(window.TextsSet(IDC_STATUS), Statuses(url, {reading, read, failed}));
    EXPECT_EQ(PageLength, 0u);
    EXPECT_TRUE(window.TextsSet(IDC_PAGE_TEXT).empty());
}

TEST_F(HttpClientTest, AGetSaysHowItEndedAndWhatTheResponseWas)
{
    FixtureServer server;
    server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
    server.AddRedirect("/moved.mid", "/song.mid");
    server.AddPage("/big.html", std::string(100000, 'b'));
    const std::string song = server.Url("/song.mid");

    RecordingReceiver whole;
    EXPECT_EQ(GetOnce(song.c_str(), whole), HttpComplete);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.finalUrl, song);
    EXPECT_EQ(whole.contentType, "audio/midi");
    EXPECT_EQ(whole.location, "");
    EXPECT_EQ(whole.body, FixtureSongBytes());

    // A redirect is a response of its own: the GET does not follow it.
    RecordingReceiver moved;
    EXPECT_EQ(GetOnce(server.Url("/moved.mid").c_str(), moved), HttpComplete);
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.finalUrl, server.Url("/moved.mid"));
    EXPECT_EQ(moved.location, "/song.mid");
    EXPECT_EQ(server.RequestCount("/song.mid"), 1);

    RecordingReceiver missing;
    EXPECT_EQ(GetOnce(server.Url("/none.mid").c_str(), missing), HttpComplete);
    EXPECT_EQ(missing.status, 404);

    RecordingReceiver noBody(false);
    EXPECT_EQ(GetOnce(song.c_str(), noBody), HttpDeclined);
    EXPECT_EQ(noBody.status, 200);
    EXPECT_TRUE(noBody.body.empty());

    RecordingReceiver firstBytes(true, 10);
    EXPECT_EQ(GetOnce(server.Url("/big.html").c_str(), firstBytes), HttpDeclined);
    EXPECT_LT(firstBytes.body.size(), 100000u);

    // The connection closes after 50 of the 100 bytes the headers announce.
    TrickleServer short_("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" +
                             std::string(50, 's'),
                         1000, 1, milliseconds(0));
    RecordingReceiver cut;
    EXPECT_EQ(GetOnce(short_.Url("/short.mid").c_str(), cut), HttpCut);
    EXPECT_EQ(cut.body, std::string(50, 's'));
}

// The limits run 40 times faster here: a GET ends after 3 s, and after 750 ms in which
// fewer than 1020 bytes arrived; 4 KiB/s becomes 160 KiB/s.
constexpr int LimitScale = 40;

class TransferLimitsTiming : public HttpClientTest {
protected:
    void SetUp() override { ScaleTransferLimitsForTests(LimitScale); }
    void TearDown() override
    {
        ScaleTransferLimitsForTests(1);
        HttpClientTest::TearDown();
    }
};

TEST_F(TransferLimitsTiming, NoServerHoldsAGet)
{
    const std::string headers = TrickleResponse(std::string(50000, 'b'));
    const size_t headerLength = headers.size() - 50000;
    const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n"
                                 "Connection: close\r\nX-Padding: " +
                                 std::string(2600, 'p') + "\r\n\r\n";
    const struct {
        const char* name;
        std::string response;
        size_t burst;
        size_t chunk;           // bytes every 100 ms
        bool opened;
        unsigned int fewest;    // bytes of body delivered, at least and at most
        unsigned int most;
        std::vector<const char*> phrases;
        int connections;
    } cases[] = {
        {"silent after the accept", headers, 0, 0, false, 0, 0, {reading, timedOut}, 1},
        {"silent after the headers", headers, headerLength, 0, false, 0, 0,
         {reading, read, timedOut}, 1},
        {"headers trickled at 1 byte/s", TrickleResponse("x", 5000), 0, 4, false, 0, 0,
         {reading, timedOut}, 1},
        {"body trickled at 1 byte/s after 100 bytes", headers, headerLength + 100, 4, true, 100,
         1019, {reading, read}, 1},
        // 68 bytes/s: kept by the rate, ended by the time limit of the whole GET.
        {"body trickled at 68 bytes/s", headers, headerLength, 272, true, 1020, 49999,
         {reading, read}, 1},
        // Each hop takes about 1 s: only a limit across the redirects ends the chain early.
        {"a slow chain of redirects", redirect, 0, 272, false, 0, 0, {reading, timedOut}, 4},
        {"a page of 256 KiB at 4 KiB/s", TrickleResponse(std::string(262144, 'f')), 0,
         16384, true, 262144, 262144, {reading, read}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrickleServer server(c.response, c.burst, c.chunk, milliseconds(100));
        const std::string url = server.Url("/page.html");
        const size_t statusesBefore = window.TextsSet(IDC_STATUS).size();
        auto get = std::async(std::launch::async, [&] { return FetchPage(url.c_str()); });

        ASSERT_EQ(get.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(ResponseBegan(get.get()), c.opened ? 1 : 0);
        EXPECT_GE(PageLength, c.fewest);
        EXPECT_LE(PageLength, c.most);
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        EXPECT_EQ(std::vector<std::string>(statuses.begin() + statusesBefore, statuses.end()),
                  Statuses(url, c.phrases));
        EXPECT_LE(server.Connections(), c.connections);
    }
}

}  // namespace
