// Searches that meet what endless sites are made of: more pages than the visited list holds,
// and (below) the traps that make a site endless.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/StartedProgramFixture.h"

namespace {

const char allDone[] = "URLを全て処理しました。";

class CrawlTrapsTest : public StartedProgramFixture {
protected:
    void Search(const std::string& url)
    {
        AddUrls({url});
        StartStopSearch();
        WaitForSearchThread();
    }
};

// Every page links to the next one, back to the first and to the one at half its number:
// past the 10000th visit each of those links has been visited long before.
TEST_F(CrawlTrapsTest, ARunPastTenThousandPagesFetchesNoneTwice)
{
    constexpr int Pages = 10100;
    auto path = [](int page) { return "/p" + std::to_string(page) + ".html"; };
    for (int page = 0; page < Pages; ++page) {
        std::string links = "<a href=\"p0.html\">first</a><a href=\"p" + std::to_string(page / 2) +
                            ".html\">half</a>";
        if (page + 1 < Pages)
            links += "<a href=\"p" + std::to_string(page + 1) + ".html\">next</a>";
        server.AddPage(path(page), links);
    }

    Search(server.Url(path(0)));

    EXPECT_EQ(window.GetText(IDC_STATUS), allDone);
    std::map<std::string, int> requests;
    for (const FixtureServer::Request& request : server.Requests())
        ++requests[request.path];
    int twice = 0;
    for (const auto& counted : requests)
        twice += counted.second > 1;
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(requests.size(), static_cast<size_t>(Pages) + 1);   // and robots.txt
}

}  // namespace
