// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "crawler/urls/UrlResolve.h"

namespace {

// The resolved URL, or "" when refused; a refusal must leave the result empty.
std::string Resolved(const std::string& base, const std::string& reference)
{
    char result[256];
    std::memset(result, 'x', sizeof result);
    const int resolved =
        ResolveUrl(base.c_str(), reference.data(), static_cast<int>(reference.size()), result);
    EXPECT_EQ(resolved == 1, result[0] != '\0') << base << " + " << reference;
    return result;
}

struct Resolution {
    const char* reference;
    const char* expected;   // "" for a refused link
};

const char rfcBase[] = "http://a/b/c/d;p?q";

// RFC 3986 section 5.4.1. Where ours differ from the RFC's results: the fragment is cut,
// the empty path of "//g" becomes "/", and "g:h" is not an http(s) URL.
TEST(ResolveUrl, GivesTheNormalExamplesOfRfc3986)
{
    const Resolution cases[] = {
        {"g:h", ""},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q"},
        {"g#s", "http://a/b/c/g"},
        {"g?y#s", "http://a/b/c/g?y"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
    };
    for (const Resolution& c : cases)
        EXPECT_EQ(Resolved(rfcBase, c.reference), c.expected) << c.reference;
}

// RFC 3986 section 5.4.2; "http:g", the strict parser's result, has no host.
TEST(ResolveUrl, GivesTheAbnormalExamplesOfRfc3986)
{
    const Resolution cases[] = {
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g"},
        {"g#s/../x", "http://a/b/c/g"},
        {"http:g", ""},
    };
    for (const Resolution& c : cases)
        EXPECT_EQ(Resolved(rfcBase, c.reference), c.expected) << c.reference;
}

TEST(ResolveUrl, NormalisesForTextEquality)
{
    const struct {
        const char* base;
        const char* reference;
        const char* expected;
    } cases[] = {
        // Scheme and host in lower case, nothing else; a host in another script in its
        // A-label form.
        {"http://h/", "HTTP://WWW.Example.COM/Dir/A.HTML", "http://www.example.com/Dir/A.HTML"},
        {"http://h/", "Https://Host/x", "https://host/x"},
        {"http://h/", "http://User:Pw@Host/", "http://User:Pw@host/"},
        {"http://h/", "http://[FE80::1]/", "http://[fe80::1]/"},
        {"http://h/", "http://\xC3\x84" "B/", "http://xn--b-zfa/"},
        // The default port and an empty one go; another keeps its digits.
        {"http://h/", "http://host:80/x", "http://host/x"},
        {"http://h/", "https://host:443", "https://host/"},
        {"http://h/", "http://host:/x", "http://host/x"},
        {"http://h/", "http://host:0080/", "http://host/"},
        {"http://h/", "http://host:443/", "http://host:443/"},
        {"http://h/", "https://host:80/", "https://host:80/"},
        {"http://h/", "http://host:08080/", "http://host:8080/"},
        {"http://h/", "http://[::1]:80/", "http://[::1]/"},
        {"HTTP://Host:80/a/./b/c.html#f", "d.html", "http://host/a/b/d.html"},
        {"http://127.0.0.1:8080/m/", "bgm.mid", "http://127.0.0.1:8080/m/bgm.mid"},
        // An empty path is "/"; the fragment is cut.
        {"http://h/", "http://host", "http://host/"},
        {"http://h/", "http://host?q", "http://host/?q"},
        {"http://h/", "http://host/a#b/../c", "http://host/a"},
        {"http://host/p.html?q#f", "", "http://host/p.html?q"},
        {"http://host/p.html?q", "#top", "http://host/p.html?q"},
        // The query, percent escapes, spaces and high bytes stay as written.
        {"http://h/d/", "p.php?x=/../a/./b&y=%2F#f", "http://h/d/p.php?x=/../a/./b&y=%2F"},
        {"http://h/d/", "?", "http://h/d/?"},
        {"http://h/d/", "%7Euser/%2e%2E/a%20b.html", "http://h/d/%7Euser/%2e%2E/a%20b.html"},
        {"http://h/d/", "my song.mid", "http://h/d/my song.mid"},
        {"http://h/d/", "\x83\x7E\x83\x66\x83\x42/\xB6\xCA.mid",
         "http://h/d/\x83\x7E\x83\x66\x83\x42/\xB6\xCA.mid"},
        {"http://h/d/", "\xE6\x9B\xB2/../a.mid", "http://h/d/a.mid"},
        // The shapes of real links.
        {"http://host/api/java/util/List.html", "../../java/lang/Object.html",
         "http://host/api/java/lang/Object.html"},
        {"http://host/midi/", "bgm.mid", "http://host/midi/bgm.mid"},
        {"http://host/dir/a.html", "//other/x", "http://other/x"},
        {"https://host/dir/a.html", "//other/x", "https://other/x"},
        {"http://host/dir/a.html", "/x", "http://host/x"},
        {"http://host/dir/a.html", "/jump?u=http://x/", "http://host/jump?u=http://x/"},
        {"http://host/dir/a.html", "?x", "http://host/dir/a.html?x"},
        {"http://host/dir/a.html", "", "http://host/dir/a.html"},
        {"http://host", "b.html", "http://host/b.html"},
        {"http://host", "../b.html", "http://host/b.html"},
        {"http://host/dir/a.html", "http://host/p.php?x=1", "http://host/p.php?x=1"},
        {"http://host/dir/a.html", "http://host/other", "http://host/other"},
        {"http://host/dir/a.html", "sub//x/./", "http://host/dir/sub//x/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

TEST(ResolveUrl, RefusesWhatIsNoHttpUrlWithAHost)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/", "javascript:void(0)"},
        {"http://host/", "JavaScript:go()"},
        {"http://host/", "mailto:a@host"},
        {"http://host/", "MAILTO:a@host"},
        {"http://host/", "data:text/html,x"},
        {"http://host/", "ftp://host/x"},
        {"http://host/", "FTP://host/"},
        {"http://host/", "file:///etc/passwd"},
        {"http://host/", "http://"},
        {"http://host/", "https://"},
        {"http://host/", "http:foo"},
        {"http://host/", "http:///x"},
        {"http://host/", "http://user@/"},
        {"http://host/", "http://:80/"},
        {"http://host/", "http://host:65536/"},
        {"http://host/", "http://host:8a/"},
        {"http://host/", "http://[::1/"},
        {"http://host/", "http://[::1]x/"},
        // A relative reference needs an http(s) base with a host.
        {"", "x.html"},
        {"host/dir/", "x.html"},
        {"ftp://host/dir/", "x.html"},
        {"http:foo", "x.html"},
        {"mailto:a@b", "//host/"},
        {"", "//host/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.first, c.second), "") << c.first << " + " << c.second;
}

TEST(ResolveUrl, TakesTheReferencesBytesUpToItsLengthOrANul)
{
    char result[256];
    EXPECT_EQ(ResolveUrl("http://h/d/", "b.htmlXYZ", 6, result), 1);
    EXPECT_STREQ(result, "http://h/d/b.html");
    const char withNul[] = "b.html\0/../x";
    EXPECT_EQ(ResolveUrl("http://h/d/", withNul, sizeof withNul - 1, result), 1);
    EXPECT_STREQ(result, "http://h/d/b.html");
}

TEST(ResolveUrl, RefusesOnlyAResultOver255Bytes)
{
    const std::string base = "http://host/dir/";   // 16 bytes
    const std::string fits(255 - base.size(), 'x');
    EXPECT_EQ(Resolved(base, fits), base + fits);
    EXPECT_EQ(Resolved(base, fits + "y"), "");
    EXPECT_EQ(Resolved(base, fits + "/y/.."), "");
    EXPECT_EQ(Resolved(base, "?" + fits), "");
    EXPECT_EQ(Resolved(base, "a/../" + fits), base + fits);
    EXPECT_EQ(Resolved(base, fits + "#" + std::string(1000, 'f')), base + fits);
    // A long reference whose dot segments resolve it short.
    EXPECT_EQ(Resolved(base + "a.html", std::string(250, 'k') + "/../b.html"), base + "b.html");
    EXPECT_EQ(Resolved(base, fits + "y/../" + fits), base + fits);
    EXPECT_EQ(Resolved(base, fits + "/" + fits + "/../.."), base);
    EXPECT_EQ(Resolved(base, fits + "/./" + fits + "/../../" + fits), base + fits);
    EXPECT_EQ(Resolved(base, "/" + std::string(100000, 'k') + "/.."), "http://host/");
    // The host alone too long.
    EXPECT_EQ(Resolved(base, "http://" + std::string(249, 'h')), "");
}

// Each text's normal form, "" for one that makes no URL.
void ExpectNormalForms(const std::vector<std::pair<const char*, const char*>>& cases)
{
    for (const auto& c : cases) {
        char result[256] = "x";
        EXPECT_EQ(NormaliseUrl(c.first, result), c.second[0] ? 1 : 0) << c.first;
        EXPECT_STREQ(result, c.second) << c.first;
    }
}

// UTS #46 non-transitional processing, whatever the locale: mapped (case, width, the
// ideographic full stop), then each label that is not ASCII as an A-label. A name that does
// not convert, or bytes that are no UTF-8, make no URL.
TEST(NormaliseUrl, AHostInAnyScriptTakesItsALabelForm)
{
    ExpectNormalForms({
        {"http://ドメイン.example/", "http://xn--eckwd4c7c.example/"},
        {"http://Bücher.example/a/../Ü.html", "http://xn--bcher-kva.example/Ü.html"},
        {"https://user@例え.テスト:8443/x?q=ü", "https://user@xn--r8jz45g.xn--zckzah:8443/x?q=ü"},
        {"http://例え。テスト/", "http://xn--r8jz45g.xn--zckzah/"},
        {"http://ＥＸＡＭＰＬＥ．ｊｐ/", "http://example.jp/"},
        {"http://faß.de/", "http://xn--fa-hia.de/"},   // non-transitional: not fass.de
        {"http://xn--eckwd4c7c.example/", "http://xn--eckwd4c7c.example/"},
        {"http://\x83h\x83\x81\x83" "C\x83\x93.example/", ""},   // Shift_JIS bytes
        {"http://a\xCC\x81\xE2\x80\x8D.example/", ""},          // a joiner it refuses
        {"http://[\xC3\xBC::1]/", ""},
        {"http://ドメイン.example:http/", ""},
    });
    char resolved[256];
    EXPECT_EQ(ResolveUrl("http://ドメイン.example/midi/", "曲.mid", 7, resolved), 1);
    EXPECT_STREQ(resolved, "http://xn--eckwd4c7c.example/midi/曲.mid");
}

TEST(NormaliseUrl, GivesTheNormalFormOfAnAbsoluteUrlOnly)
{
    ExpectNormalForms({
        {"HTTP://Host:80", "http://host/"},
        {"http://host/a/../b.html#top", "http://host/b.html"},
        {"https://host/x?y=1", "https://host/x?y=1"},
        {"host/page.html", ""},
        {"//host/page.html", ""},
        {"/page.html", ""},
        {"ftp://host/", ""},
        {"http://", ""},
        {"", ""},
    });
}

TEST(ComputeBaseDirectory, EndsAtTheLastSlashOfThePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/dir/", "http://host/dir/"},
        {"http://host/dir/a.html", "http://host/dir/"},
        {"http://host/dir/a.php?x=/y", "http://host/dir/"},
        {"http://host", "http://host/"},
        {"http://host/", "http://host/"},
        {"https://host/a/b/c", "https://host/a/b/"},
        {"http://host/a.html/b/c", "http://host/a.html/b/"},
        {"http://host/x#frag/y", "http://host/"},
        {"HTTP://Host:80/Dir/./a.html", "http://host/Dir/"},
        {"http://host:8080/m/index.html", "http://host:8080/m/"},
        {"", ""},
        {"http://", ""},
        {"host/dir/a.html", ""},
    };
    for (const auto& c : cases) {
        ComputeBaseDirectory(c.first);
        EXPECT_STREQ(BaseDirectory, c.second) << c.first;
    }
}

TEST(IsTrapUrl, CatchesRepeatedAndTooManySegments)
{
    std::string sixteen = "http://host";
    for (int i = 1; i <= 16; ++i)
        sixteen += "/" + std::to_string(i);
    const std::pair<std::string, int> cases[] = {
        {"http://host/a/a/a/", 1},
        {"http://host/x/a/a/a", 1},
        {"http://host/a/b/a/b/a/b/", 1},
        {"http://host/archive/1998/up/1998/up/1998/up/", 1},
        {"http://host/archive/1998/up/1998/up/1998/", 0},
        {"http://host/a/b/c/a/b/c/a/b/c", 1},
        {"http://host/x/a/b/c/d/a/b/c/d/a/b/c/d/y", 1},
        {"http://host/a/b/c/d/e/a/b/c/d/e/a/b/c/d/e", 0},   // a run of 5 is no trap
        {"http://host/a/b/a/b/a/c/", 0},
        {"http://host/a/b/a/b/a/B/", 0},   // byte for byte
        {"http://host/a//a//a/", 1},       // a run of "a" and an empty piece
        {"http://host/a/a/b/a/a/", 0},
        {"http://host/a/a/", 0},
        {"http://host/a//", 0},
        {"http://host/a///", 1},   // the final empty piece is the third empty one
        {"http://a/a/a/x", 0},     // the host is no segment
        {"http://host/p?x=/a/a/a/a", 0},
        {sixteen, 0},
        {sixteen + "/", 1},
        {sixteen + "/17", 1},
        {"http://host", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTrapUrl(c.first.c_str()), c.second) << c.first;
}

}  // namespace
