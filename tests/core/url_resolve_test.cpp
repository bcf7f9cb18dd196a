#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "crawler/CrawlLists.h"
#include "crawler/UrlResolve.h"

namespace {

std::string BaseDirectoryOf(const std::string& currentUrl)
{
    std::strcpy(CurrentUrl, currentUrl.c_str());
    ComputeBaseDirectory();
    return BaseDirectory;
}

std::string Resolved(const std::string& link)
{
    char buffer[256];
    std::strcpy(buffer, link.c_str());
    ResolveLink(buffer);
    return buffer;
}

TEST(ComputeBaseDirectory, EndsAtTheDirectoryOfThePage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/dir/a.html", "http://host/dir/"},
        {"http://host/dir/sub/index.htm", "http://host/dir/sub/"},
        {"http://host/dir/page.php?id=5", "http://host/dir/"},
        {"http://host/cgi?x=/y/z", "http://host/"},
        {"http://host/a.html/b/c", "http://host/"},
        {"http://host/", "http://host/"},
        {"http://host", "http://host"},
        {"http://host/dir/", "http://host/"},
        {"http://host/cgi-bin/list.cgi/", "http://host/cgi-bin/"},
        {"", ""},
        {"http://", "http://"},
        {"?", "?"},   // a marker with no "/" before it leaves the directory as it is
        {"https://host/dir/a.html", "https://host/dir/"},
        {"HTTPS://HOST/D/X.HTM", "HTTPS://HOST/D/"},
        {"https://host/", "https://host/"},
        {"https://host", "https://host"},
        {"Https://host", "Https://"},   // only two spellings mark https: the "/" at 7 is searched
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseDirectoryOf(c.first), c.second) << c.first;
}

TEST(ResolveLink, ResolvesTheLinksOfAPageInADirectory)
{
    BaseDirectoryOf("http://host/dir/a.html");
    const std::pair<const char*, const char*> cases[] = {
        {"b.html", "http://host/dir/b.html"},
        {"/x/y.html", "http://host/dir/x/y.html"},
        {"../up.html", "http://host/up.html"},
        {"./same.html", "http://host/dir/same.html"},
        {"sub/", "http://host/dir/sub/"},
        {"b.html#frag", "http://host/dir/b.html"},
        {"#top", "http://host/dir/"},
        {"dir/x.html", "http://host/dir/x.html"},
        {"a/./b/../c.html", "http://host/dir/a/c.html"},
        {"../../x.html", "http://host/../x.html"},
        {"song.mid", "http://host/dir/song.mid"},
        {"http://host/other", "http://host/other/"},
        {"http://host/other/", "http://host/other/"},
        {"http://host/x.mid", "http://host/x.mid"},
        {"http://host/p.php?x=1", "http://host/p.php?x=1/"},
        {"HTTP://HOST/PAGE.HTM#A", "HTTP://HOST/PAGE.HTM"},
        {"http://host/a/a/b.html", "http://host/a/b.html"},
        {"http://host/dir/../up.html", "http://host/up.html"},
        {"http://host/a/b/../../c.html", "http://host/a/../c.html"},
        {"https://host/x", "https://host/x/"},
        {"HTTPS://HOST/Y.HTM#A", "HTTPS://HOST/Y.HTM"},
        {"https://host/a/a/song.mid", "https://host/a/song.mid"},
        {"/go?to=https://x/", "/go?to=https://x/"},
        {"Http://host/x", "http://host/dir/Http://host/x"},
        {"Https://host/x", "http://host/dir/Https://host/x"},
        {"ftp://host/x", "http://host/dir/ftp://host/x"},
        {"/jump?u=http://x/", "/jump?u=http://x/"},
        {"", "http://host/dir/"},
        {"http://", "http://"},
        {"http://#x", "http://"},
        {"http://host/a/..x/y", "http://hostx/y/"},
        {"a/./../b", "http://host/dir/a/b"},   // "/.." first; "/./" first would give dir/b
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.first), c.second) << c.first;
}

TEST(ResolveLink, JoinsToTheDirectoryOfOtherPages)
{
    const struct {
        const char* page;
        const char* link;
        const char* expected;
    } cases[] = {
        {"http://host/dir/", "b.html", "http://host/b.html"},
        {"http://host/dir/", "../up.html", "http://up.html"},
        {"http://host", "b.html", "http://hostb.html"},
        {"http://host", "/b.html", "http://hostb.html"},
        {"http://host/", "b.html", "http://host/b.html"},
    };
    for (const auto& c : cases) {
        BaseDirectoryOf(c.page);
        EXPECT_EQ(Resolved(c.link), c.expected) << c.page << " + " << c.link;
    }
}

TEST(ResolveLink, KeepsEveryResultWithin255Characters)
{
    BaseDirectoryOf("http://host/dir/a.html");   // 16 characters
    const std::string fits(255 - 16, 'x');
    EXPECT_EQ(Resolved(fits), "http://host/dir/" + fits);
    EXPECT_EQ(Resolved("/" + fits), "http://host/dir/" + fits);
    EXPECT_EQ(Resolved(fits + "y"), "");
    EXPECT_EQ(Resolved(std::string(255, 'z')), "");

    // An absolute link with no room left for its "/" stays as it is.
    const std::string absolute254 = "http://host/" + std::string(242, 'p');
    EXPECT_EQ(Resolved(absolute254), absolute254 + "/");
    const std::string absolute255 = absolute254 + "q";
    EXPECT_EQ(Resolved(absolute255), absolute255);
}

TEST(RemoveRepeatedSegment, RemovesTheFirstRepeatOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/a/a/b.html", "http://host/a/b.html"},
        {"http://host/a/a/a/x", "http://host/a/a/x"},
        {"http://host/a/a/", "http://host/a/"},
        {"http://host/a/a", "http://host/a/a"},
        {"http://a/a/x", "http://a/x"},
        {"http://host///x", "http://host//x"},
        {"/a/a/x", "/a/a/x"},
        {"http://host/ab/a/b/", "http://host/ab/a/b/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char buffer[256];
        std::strcpy(buffer, c.first);
        RemoveRepeatedSegment(buffer);
        EXPECT_STREQ(buffer, c.second) << c.first;
    }
}

}  // namespace
