// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of one robots.txt (RFC 9309) that apply to Tunehound, and the test of a URL's
// path against them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bytes of a robots.txt that are parsed; the rest is ignored.
constexpr unsigned int RobotsTxtParseLimit = 500 * 1024;

class RobotsRules {
public:
    // Keeps the rules of every group in text for the product token "tunehound", else those
    // of every group for "*". A text of RobotsTxtParseLimit bytes or more is taken as cut
    // there: the line the cut falls in is dropped.
    static RobotsRules Parse(const unsigned char* text, size_t length);

    // pathAndQuery is the URL's path with its query ("/a/b?c"). The longest matching rule
    // decides; a path that no rule matches is allowed, and so is "/robots.txt" always.
    bool Allows(const char* pathAndQuery) const;

private:
    struct Rule {
        std::string pattern;   // comparable form (see RobotsTxt.cpp), "*" as wildcards
        size_t literalHead;    // bytes of pattern before its first "*"
        size_t writtenLength;  // octets of the rule as the file wrote it, its precedence
        bool anchored;         // the rule ended in "$": the path must end with the match
        bool allow;
    };

    static bool Matches(const Rule& rule, const std::string& path);
    void AddRule(std::string_view value, bool allow);
    void SortByPrecedence();

    std::vector<Rule> rules_;   // longest first, Allow before Disallow of the same length
};
