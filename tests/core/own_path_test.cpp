// SPDX-License-Identifier: GPL-3.0-or-later
// A body without its page's own path: the forms the path is written in, and where an
// occurrence of it stands alone.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "crawler/page/OwnPath.h"

namespace {

struct OwnPathCase {
    std::string path;
    std::string body;
    std::string kept;
};

TEST(OwnPath, RemovesThePathWhereItStandsAlone)
{
    const OwnPathCase cases[] = {
        // An automatic listing names itself in its title and heading.
        {"/music/current/", "<title>Index of /music/current/</title><h1>Index of /music/current/</h1>",
         "<title>Index of </title><h1>Index of </h1>"},
        {"/music/current/", "/music/current/", ""},
        {"/music/current/", "<a href=\"/music/current/\">here</a>", "<a href=\"\">here</a>"},
        // Beside a path's byte it is part of another path, or of a word.
        {"/music/current/", "<a href=\"/music/current/a.mid\">/x/music/current/</a>",
         "<a href=\"/music/current/a.mid\">/x/music/current/</a>"},
        {"/music/", "<a href=/music/>/music/.</a>x/music/ <b>/music/</b>",
         "<a href=/music/>/music/.</a>x/music/ <b></b>"},
        // Percent-decoded and percent-encoded, upper-case hex only.
        {"/%E6%97%A5/", "<h1>Index of /\xE6\x97\xA5/</h1><a href=\"/%E6%97%A5/\">", "<h1>Index of </h1><a href=\"\">"},
        {"/\x93\xFA/", "<a href=\"/%93%FA/\"><a href=\"/%93%fa/\"> /\x93\xFA/", "<a href=\"\"><a href=\"/%93%fa/\"> "},
        {"/a%20b/", "[/a b/] [/a%20b/] [/a%2520b/]", "[] [] [/a%2520b/]"},
        // The root is a path too.
        {"/", "<a href=\"/\">top</a> a/b", "<a href=\"\">top</a> a/b"},
        {"", "<a href=\"/\">", "<a href=\"/\">"},
    };
    for (const OwnPathCase& c : cases) {
        std::string scratch;
        EXPECT_EQ(std::string(WithoutOwnPath(c.body, c.path, &scratch)), c.kept) << c.path << " in " << c.body;
    }
}

TEST(OwnPath, GivesTheBodyItselfWhenNothingIsRemoved)
{
    const std::string body = "<a href=\"a.mid\">a</a>";
    std::string scratch = "left over";
    EXPECT_EQ(WithoutOwnPath(body, "/music/", &scratch).data(), body.data());
}

}  // namespace
