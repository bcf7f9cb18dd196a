// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "crawler/PageFetch.h"
#include "platform/HttpClient.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/TestCertificate.h"
#include "support/TrickleServer.h"

namespace {

const char reading[] = "の読み込み中です。";
const char read[] = "を読み込みました。";
const char failed[] = "の読み込みに失敗しました。";

class PageFetchTest : public ::testing::Test {
protected:
    std::string FetchAndShowPrevious(const std::string& url)
    {
        server.AddPage("/previous.html", "previous page");
        FetchPage(server.Url("/previous.html").c_str());
        FetchPage(url.c_str());
        return window.GetText(IDC_PAGE_TEXT);
    }

    RecordingWindow window;
    FixtureServer server;
};

TEST_F(PageFetchTest, FetchesThePageWithItsStatusTextsInOrder)
{
    const std::string page = "<html><a href=\"b.html\">B</a></html>";
    server.AddPage("/dir/a.html", page);
    const std::string url = server.Url("/dir/a.html");

    FetchPage(url.c_str());

    EXPECT_EQ(window.TextsSet(IDC_STATUS), (std::vector<std::string>{url + reading, url + read}));
    EXPECT_EQ(PageLength, page.size());
    EXPECT_EQ(std::string(PageBuffer), page);
    EXPECT_EQ(window.TextsSet(IDC_PAGE_TEXT), std::vector<std::string>{page});
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].userAgent, "Tunehound/" TUNEHOUND_VERSION);
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(PageFetchTest, AnErrorPageIsThePage)
{
    const std::string url = server.Url("/missing.html");

    FetchPage(url.c_str());

    EXPECT_EQ(window.TextsSet(IDC_STATUS),
              (std::vector<std::string>{url + reading, url + read + "（HTTP 404）"}));
    EXPECT_STREQ(PageBuffer, "<html><body>Not Found</body></html>");
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT), "<html><body>Not Found</body></html>");
}

TEST_F(PageFetchTest, FollowsRedirectsUpToTen)
{
    server.AddPage("/target.html", "arrived");
    for (int hop = 1; hop <= 11; ++hop)
        server.AddRedirect("/hop" + std::to_string(hop),
                           hop == 1 ? server.Url("/target.html")
                                    : "/hop" + std::to_string(hop - 1),
                           hop % 2 ? 302 : 301);

    const std::string tenHops = server.Url("/hop10");
    FetchPage(tenHops.c_str());
    EXPECT_STREQ(PageBuffer, "arrived");
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), tenHops + read);
    EXPECT_EQ(std::string(PageUrl), server.Url("/target.html"));
    EXPECT_STREQ(PageContentType, "text/html");

    const std::string elevenHops = server.Url("/hop11");
    FetchPage(elevenHops.c_str());
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), elevenHops + failed + "（転送が多すぎます）");
    EXPECT_EQ(PageLength, 0u);
    EXPECT_STREQ(PageUrl, "");
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT), "arrived");
}

// 301, 302, 303, 307 and 308 lead on, their Location resolved against the hop's URL with
// its fragment cut; any other 3xx is the page itself.
TEST_F(PageFetchTest, TheFiveRedirectStatusesLeadOnAndOtherAnswersAreThePage)
{
    server.AddPage("/dir/target.html", "arrived");
    const struct {
        int status;
        const char* location;
        bool followed;
    } cases[] = {
        {301, "target.html", true},        {302, "/dir/target.html#part", true},
        {303, "./target.html", true},      {307, "../dir/./target.html", true},
        {308, "//127.0.0.1:PORT/dir/target.html", true},
        {300, "target.html", false},       {305, "target.html", false},
    };
    for (const auto& c : cases) {
        std::string location = c.location;
        const size_t port = location.find("PORT");
        if (port != std::string::npos)
            location.replace(port, 4, std::to_string(server.Port()));
        SCOPED_TRACE(std::to_string(c.status) + " " + location);
        const std::string path = "/dir/hop" + std::to_string(c.status);
        server.AddRedirect(path, location, c.status);
        const std::string url = server.Url(path);
        const int arrivalsBefore = server.RequestCount("/dir/target.html");

        FetchPage(url.c_str());

        EXPECT_EQ(window.TextsSet(IDC_STATUS).back(),
                  url + read + (c.followed ? "" : "（HTTP " + std::to_string(c.status) + "）"));
        EXPECT_EQ(server.RequestCount("/dir/target.html") - arrivalsBefore, c.followed ? 1 : 0);
        EXPECT_EQ(std::string(PageUrl), c.followed ? server.Url("/dir/target.html") : url);
        EXPECT_EQ(std::string(PageBuffer), c.followed ? "arrived" : "");
    }
}

TEST_F(PageFetchTest, ABodyOverTheBufferIsCutAndTheTransferEndsThere)
{
    // The rest of the body is held back: a client that read on past the full buffer would
    // wait for it instead of returning.
    server.AddHeldPage("/big.html", std::string(PageBufferSize + 1000, 'a'), "never sent");
    const std::string url = server.Url("/big.html");

    auto fetch = std::async(std::launch::async, [&] { FetchPage(url.c_str()); });
    const bool returned = fetch.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    server.ReleaseHeld();
    fetch.wait();

    EXPECT_TRUE(returned);
    EXPECT_EQ(PageLength, PageBufferSize);
    EXPECT_EQ(PageBuffer[PageBufferSize - 1], 0);
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT), std::string(PageBufferSize - 1, 'a'));
}

TEST_F(PageFetchTest, APageOfExactlyTheBufferSizeIsReadWhole)
{
    server.AddPage("/exact.html", std::string(PageBufferSize, 'b'));
    FetchPage(server.Url("/exact.html").c_str());
    EXPECT_EQ(PageLength, PageBufferSize);
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT).size(), PageBufferSize - 1);
}

TEST_F(PageFetchTest, AnEarlyNulEndsTheShownTextButNotTheLength)
{
    server.AddPage("/nul.html", std::string("abc\0def", 7));
    FetchPage(server.Url("/nul.html").c_str());
    EXPECT_EQ(PageLength, 7u);
    EXPECT_EQ(window.GetText(IDC_PAGE_TEXT), "abc");
    EXPECT_EQ(std::memcmp(PageBuffer, "abc\0def\0\0", 9), 0);
}

TEST_F(PageFetchTest, ALongerPageLeavesNoBytesOfTheShorterOneAfterIt)
{
    server.AddPage("/long.html", "a long first page");
    server.AddPage("/short.html", "short");
    FetchPage(server.Url("/long.html").c_str());
    FetchPage(server.Url("/short.html").c_str());
    EXPECT_EQ(PageLength, 5u);
    EXPECT_EQ(std::memcmp(PageBuffer, "short\0\0\0\0\0\0\0\0\0\0\0\0\0", 18), 0);
}

// Every URL that cannot be opened: the failure text with its cause, an empty page, the
// previous text shown.
TEST_F(PageFetchTest, AURLThatCannotBeOpenedGivesAnEmptyPage)
{
    server.AddRedirect("/to-file", "file:///etc/passwd");
    server.AddRedirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/");
    const TestCertificate unknown;
    FixtureServer stranger(&unknown);
    TrickleServer mute("", 0, 1, std::chrono::milliseconds(1));   // closes without a word
    const std::string closed = "http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort());
    server.AddRedirect("/to-closed", closed + "/page.html");
    const std::string unsupported = "（通信に失敗しました: Unsupported protocol）";
    const std::string malformed = "（通信に失敗しました: URL using bad/illegal format or missing URL）";
    const std::string badRedirect = "（転送先を読み込めません）";
    const struct {
        std::string url;
        std::string cause;
    } cases[] = {
        {closed + "/page.html", "（接続できません）"},
        {server.Url("/to-closed"), "（接続できません）"},   // the cause of the hop that failed
        {"http://unresolvable.invalid/", "（名前を解決できません）"},
        {stranger.Url("/a.html"), "（証明書を確認できません）"},
        {mute.Url("/a.html"), "（通信に失敗しました: Server returned nothing (no headers, no data)）"},
        // Schemes other than http and https, typed or after a redirect.
        {"file:///etc/passwd", unsupported},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/", unsupported},
        {"dict://127.0.0.1:" + std::to_string(server.Port()) + "/d:word", unsupported},
        {"gopher://127.0.0.1:" + std::to_string(server.Port()) + "/", unsupported},
        {server.Url("/to-file"), badRedirect},
        {server.Url("/to-ftp"), badRedirect},
        {"http://", malformed},
        // No scheme, which is never taken relative to the GET before.
        {"127.0.0.1:" + std::to_string(server.Port()) + "/previous.html", malformed},
        {"/previous.html", malformed},
        {"/jump?u=http://x/", malformed},
    };
    for (const auto& c : cases) {
        const std::string& url = c.url;
        SCOPED_TRACE(url);
        const int requestsBefore = static_cast<int>(server.Requests().size());
        EXPECT_EQ(FetchAndShowPrevious(url), "previous page");
        const std::vector<std::string> statuses = window.TextsSet(IDC_STATUS);
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[statuses.size() - 2], url + reading);
        EXPECT_EQ(statuses.back(), url + failed + c.cause);
        EXPECT_EQ(PageLength, 0u);
        for (size_t i = requestsBefore + 1; i < server.Requests().size(); ++i)
            EXPECT_TRUE(server.Requests()[i].path == "/to-file" || server.Requests()[i].path == "/to-ftp" ||
                        server.Requests()[i].path == "/to-closed");
    }
    EXPECT_TRUE(window.Messages().empty());
}

// The lists keep a link's spaces and bytes above 0x7E as the page wrote them; the request
// carries them percent-encoded, as a browser sends them. The page's URL, which its links
// resolve against, keeps them as written, after a redirect too, and so does a Shift_JIS
// character whose second byte is a backslash.
TEST_F(PageFetchTest, SpacesAndHighBytesGoOutPercentEncoded)
{
    const std::string omote = "/\x95\\/omote.html";   // 表, 0x95 0x5C in Shift_JIS
    for (const std::string& path : {std::string("/a b/\x93\xFA.html"), omote})
        server.AddPage(path, "encoded");
    server.AddRedirect("/moved", omote);
    for (const char* path : {"/a b/\x93\xFA.html", "/\x95\\/omote.html", "/moved"}) {
        const std::string url = server.Url(path);

        FetchPage(url.c_str());

        EXPECT_STREQ(PageBuffer, "encoded") << path;
        EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + read);
        EXPECT_EQ(std::string(PageUrl), path == std::string("/moved") ? server.Url(omote) : url);
    }
}

TEST_F(PageFetchTest, AbortTransfersEndsAWaitingTransferAndEveryLaterOne)
{
    server.AddSilentRoute("/silent.html");
    server.AddPage("/after.html", "after");
    const std::string url = server.Url("/silent.html");
    auto get = std::async(std::launch::async, [&] { return FetchPage(url.c_str()); });
    ASSERT_TRUE(server.WaitForRequest("/silent.html"));

    AbortTransfers();

    ASSERT_EQ(get.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(get.get(), HttpStopped);
    EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + failed);
    EXPECT_EQ(FetchPage(server.Url("/after.html").c_str()), HttpStopped);
    EXPECT_EQ(server.RequestCount("/after.html"), 0);
}

}  // namespace
