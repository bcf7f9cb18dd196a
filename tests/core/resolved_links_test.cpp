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

}  // namespace
