// SPDX-License-Identifier: GPL-3.0-or-later
// A page's links as the crawl takes them: resolved against the page, or its base href, in
// their normal form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/page/ResolvedLinks.h"

namespace {

std::vector<std::string> ResolvedUrls(const std::string& page, PageCharset charset)
{
    ResolvedLinkReader reader("http://host/dir/page.html", page.data(),
                              static_cast<int>(page.size()), charset);
    std::vector<std::string> urls;
    ResolvedLink link;
    while (reader.Next(&link))
        urls.push_back(link.url);
    return urls;
}

// Paths written as on Windows: "\" is "/" before the query and fragment, in every link kind
// and the base href, once character references are decoded; never in another scheme's value.
TEST(ResolvedLinks, ReadBackslashesInPathsAsSlashes)
{
    const struct {
        std::string page;
        PageCharset charset;
        std::vector<std::string> urls;
    } cases[] = {
        {"<a href='midi\\song.mid'>", PageCharset::Utf8, {"http://host/dir/midi/song.mid"}},
        {"<a href='..\\index.html'>", PageCharset::Utf8, {"http://host/index.html"}},
        {"<a href='\\music\\a.mid'>", PageCharset::Utf8, {"http://host/music/a.mid"}},
        {"<a href='\\\\other\\x.html'>", PageCharset::Utf8, {"http://other/x.html"}},
        {"<a href='HTTP:\\\\other\\x.html'>", PageCharset::Utf8, {"http://other/x.html"}},
        {"<a href='a\\b.cgi?f=c\\d.mid#e\\f'>", PageCharset::Utf8,
         {"http://host/dir/a/b.cgi?f=c\\d.mid"}},
        {"<a href='x#y\\z'>", PageCharset::Utf8, {"http://host/dir/x"}},
        {"<a href='a&#92;b.mid'>", PageCharset::Utf8, {"http://host/dir/a/b.mid"}},
        {"<frame src='f\\g.html'><embed src='e\\s.mid'><area href='m\\a.html'>",
         PageCharset::Utf8,
         {"http://host/dir/f/g.html", "http://host/dir/e/s.mid", "http://host/dir/m/a.html"}},
        {"<base href='..\\up\\'><a href='x.html'>", PageCharset::Utf8,
         {"http://host/up/", "http://host/up/x.html"}},
        {"<a href='ftp:\\\\host\\x'><a href='mailto:a\\b@host'>", PageCharset::Utf8, {}},
        // 0x95 0x5C is one Shift_JIS character (表); the 0x5C after it is a backslash.
        {"<a href='\x95\\\\x.mid'>", PageCharset::ShiftJis, {"http://host/dir/\x95\\/x.mid"}},
        {"<a href='\x95\\\\x.mid'>", PageCharset::Utf8, {"http://host/dir/\x95//x.mid"}},
        {"<a href='\x95\\\\x.mid'>", PageCharset::EucJp, {"http://host/dir/\x95//x.mid"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvedUrls(c.page, c.charset), c.urls) << c.page;
}

// A host the page wrote in its own charset is read as its characters, and takes its A-label
// form; the path keeps the page's bytes.
TEST(ResolvedLinks, AHostInThePagesCharsetTakesItsALabelForm)
{
    const struct {
        std::string page;
        PageCharset charset;
        std::vector<std::string> urls;
    } cases[] = {
        {"<a href='http://\x83h\x83\x81\x83" "C\x83\x93.example/\x8B\xC8.mid'>", PageCharset::ShiftJis,
         {"http://xn--eckwd4c7c.example/\x8B\xC8.mid"}},
        {"<a href='//\xA5\xC9\xA5\xE1\xA5\xA4\xA5\xF3.example:8080/'>", PageCharset::EucJp,
         {"http://xn--eckwd4c7c.example:8080/"}},
        {"<a href='http://ドメイン.example/'>", PageCharset::Utf8, {"http://xn--eckwd4c7c.example/"}},
        {"<a href='\x8B\xC8.mid'>", PageCharset::ShiftJis, {"http://host/dir/\x8B\xC8.mid"}},
        {"<a href='http://\xFF\xFF.example/'>", PageCharset::ShiftJis, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvedUrls(c.page, c.charset), c.urls) << c.page;
}

}  // namespace
