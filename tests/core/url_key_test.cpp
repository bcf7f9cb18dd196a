// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "crawler/urls/UrlKey.h"

namespace {

std::string KeyOf(const std::string& url)
{
    char key[256];
    UrlKey(url.c_str(), key);
    return key;
}

const std::string id16 = "0123456789abcdef";   // 16 letters and digits

TEST(UrlKey, DropsTheQueryPiecesThatCarrySessionIds)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/p?PHPSESSID=" + id16, "http://h/p"},
        {"http://h/p?phpsessid=" + id16 + "&a=1", "http://h/p?a=1"},
        {"http://h/p?a=1&JSESSIONID=abc.DEF-ghi_jkl.mn", "http://h/p?a=1"},
        {"http://h/p?PHPSESSID=0123456789abcde", "http://h/p?PHPSESSID=0123456789abcde"},   // 15
        {"http://h/p?PHPSESSID=0123456789abcde%", "http://h/p?PHPSESSID=0123456789abcde%"},
        {"http://h/p?PHPSESSID=0123456789abcd%41", "http://h/p?PHPSESSID=0123456789abcd%41"},
        {"http://h/p?ASPSESSIONIDQQGGQGPA=x&b=2", "http://h/p?b=2"},
        {"http://h/p?aspsessionidA=", "http://h/p"},
        {"http://h/p?ASPSESSIONID=" + id16, "http://h/p?ASPSESSIONID=" + id16},   // no letters after
        {"http://h/p?ASPSESSIONID1=x", "http://h/p?ASPSESSIONID1=x"},
        {"http://h/p?CFID=1&CFTOKEN=2&c=3", "http://h/p?c=3"},
        {"http://h/p?cfid=&x=y", "http://h/p?x=y"},
        {"http://h/p?CFIDE=1", "http://h/p?CFIDE=1"},
        {"http://h/p?sid=" + id16, "http://h/p"},
        {"http://h/p?SessionId=" + id16 + id16, "http://h/p"},
        {"http://h/p?sid=0123456789abcde", "http://h/p?sid=0123456789abcde"},   // 15
        {"http://h/p?sid=0123456789abcde.f", "http://h/p?sid=0123456789abcde.f"},
        {"http://h/p?sid", "http://h/p?sid"},
        {"http://h/p?xsid=" + id16, "http://h/p?xsid=" + id16},
        {"http://h/p?a=1&&sid=" + id16, "http://h/p?a=1&"},
        {"http://h/p?&sid=" + id16, "http://h/p"},
        {"http://h/p?sid=" + id16 + "&&", "http://h/p?&"},
        {"http://h/p?b=2&PHPSESSID=" + id16 + "&a=1", "http://h/p?b=2&a=1"},
        {"http://h/p?a=PHPSESSID=" + id16, "http://h/p?a=PHPSESSID=" + id16},
        {"http://h/p?", "http://h/p?"},
        {"http://h/p?a=1", "http://h/p?a=1"},
        {"http://h/sid=" + id16, "http://h/sid=" + id16},   // in the path, no query
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyOf(c.first), c.second) << c.first;
}

TEST(UrlKey, DropsJsessionidPathParameters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/song.mid;jsessionid=A1B2", "http://h/song.mid"},
        {"http://h/dir;JSessionId=x/page.html", "http://h/dir/page.html"},
        {"http://h/p;a=1;jsessionid=x;b=2?q=1", "http://h/p;a=1;b=2?q=1"},
        {"http://h/p;jsessionid=", "http://h/p"},
        {"http://h/p;jsessionid=x;jsessionid=y", "http://h/p"},
        {"http://h/a;jsessionid=x/b;jsessionid=y/", "http://h/a/b/"},
        {"http://h/p;jsessionid", "http://h/p;jsessionid"},
        {"http://h/p;sessionid=x", "http://h/p;sessionid=x"},
        {"http://h/p?q=;jsessionid=x", "http://h/p?q=;jsessionid=x"},   // only in the path
        {"http://h/p;jsessionid=x?sid=" + id16, "http://h/p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyOf(c.first), c.second) << c.first;
}

TEST(UrlKey, ALongestUrlStaysWhole)
{
    const std::string longest = "http://h/?" + std::string(245, 'q');
    EXPECT_EQ(KeyOf(longest), longest);
    const std::string withId = "http://h/?a&sid=" + std::string(255 - 16, 'b');
    ASSERT_EQ(withId.size(), 255u);
    EXPECT_EQ(KeyOf(withId), "http://h/?a");
    EXPECT_EQ(KeyOf(""), "");
}

}  // namespace
