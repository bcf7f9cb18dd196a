// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/robots/RobotsTxt.h"

namespace {

struct RobotsCase {
    std::string robots;
    std::string path;
    bool allowed;
};

bool Allowed(const std::string& robots, const std::string& path)
{
    return RobotsRules::Parse(reinterpret_cast<const unsigned char*>(robots.data()), robots.size())
        .Allows(path.c_str());
}

// The bytes of a literal, NULs inside it included.
template <size_t Size>
std::string Bytes(const char (&literal)[Size])
{
    return std::string(literal, Size - 1);
}

void ExpectVerdicts(const std::vector<RobotsCase>& cases)
{
    for (const RobotsCase& c : cases)
        EXPECT_EQ(Allowed(c.robots, c.path), c.allowed) << c.path << " under\n" << c.robots;
}

// RFC 9309's example file (section 5.1), with one of its agents renamed to our product token.
std::string RfcExampleAs(const std::string& agent)
{
    std::string text =
        "User-Agent: *\n"
        "Disallow: *.gif$\n"
        "Disallow: /example/\n"
        "Allow: /publications/\n"
        "\n"
        "User-Agent: foobot\n"
        "Disallow:/\n"
        "Allow:/example/page.html\n"
        "Allow:/example/allowed.gif\n"
        "\n"
        "User-Agent: barbot\n"
        "User-Agent: bazbot\n"
        "Disallow: /example/page.html\n"
        "\n"
        "User-Agent: quxbot\n"
        "\n";
    if (!agent.empty())
        text.replace(text.find(agent), agent.size(), "TuneHound");
    return text;
}

TEST(RobotsTxtGroups, FollowTheRfcExampleForEachAgent)
{
    ExpectVerdicts({
        // No group names us: the "*" group applies.
        {RfcExampleAs(""), "/index.html", true},
        {RfcExampleAs(""), "/example/", false},
        {RfcExampleAs(""), "/a.gif", false},
        {RfcExampleAs(""), "/a.gif?size=2", true},
        {RfcExampleAs(""), "/publications/a.gif", true},   // 14 octets against 6
        // Our group, and nothing of "*".
        {RfcExampleAs("foobot"), "/index.html", false},
        {RfcExampleAs("foobot"), "/example/page.html", true},
        {RfcExampleAs("foobot"), "/example/allowed.gif", true},
        {RfcExampleAs("foobot"), "/publications/", false},
        {RfcExampleAs("barbot"), "/example/page.html", false},
        {RfcExampleAs("bazbot"), "/example/page.html", false},
        {RfcExampleAs("bazbot"), "/example/other.html", true},
        {RfcExampleAs("bazbot"), "/a.gif", true},
        // A group with no rules allows everything.
        {RfcExampleAs("quxbot"), "/example/page.html", true},
        {RfcExampleAs("quxbot"), "/a.gif", true},
        // Section 5.2: the longest match.
        {"User-Agent: tunehound\nAllow: /example/page/\nDisallow: /example/page/disallowed.gif\n",
         "/example/page/disallowed.gif", false},
        {"User-Agent: tunehound\nAllow: /example/page/\nDisallow: /example/page/disallowed.gif\n",
         "/example/page/other.gif", true},
    });
}

TEST(RobotsTxtGroups, ChooseOurProductTokenElseTheStarAndCombineAlike)
{
    const std::string ourAndStar =
        "User-agent: *\nDisallow: /\n\nUser-agent: tunehound\nDisallow: /private/\n";
    const std::string combined =
        "User-agent: Tunehound\nDisallow: /a\n\n"
        "User-agent: *\nDisallow: /b\n\n"
        "User-agent: TUNEHOUND\nDisallow: /c\n";
    ExpectVerdicts({
        {ourAndStar, "/public.html", true},
        {ourAndStar, "/private/x.mid", false},
        {combined, "/a", false},
        {combined, "/c", false},
        {combined, "/b", true},
        // The product token of the value is compared, whole.
        {"User-agent: Tunehound/1.1\nDisallow: /x\n", "/x", false},
        {"User-agent: tunehoundbot\nDisallow: /x\nUser-agent: *\nDisallow: /y\n", "/x", true},
        {"User-agent: tunehoundbot\nDisallow: /x\nUser-agent: *\nDisallow: /y\n", "/y", false},
        {"User-agent: tune\nDisallow: /x\n", "/x", true},
        // Agent lines in a row make one group, blank lines and other records between them too.
        {"User-agent: other\nUser-agent: tunehound\nDisallow: /a\n", "/a", false},
        {"User-agent: tunehound\n\nUser-agent: other\nDisallow: /a\n", "/a", false},
        {"User-agent: tunehound\nCrawl-delay: 5\nUser-agent: other\nDisallow: /a\n", "/a", false},
        {"User-agent: *\nUser-agent: tunehound\nDisallow: /x\nUser-agent: *\nDisallow: /y\n", "/x",
         false},
        {"User-agent: *\nUser-agent: tunehound\nDisallow: /x\nUser-agent: *\nDisallow: /y\n", "/y",
         true},
        // A rule line ends the agent lines, even an empty one, which is no rule itself.
        {"User-agent: tunehound\nDisallow:\nUser-agent: *\nDisallow: /\n", "/a", true},
        {"User-agent: *\nDisallow: /\nUser-agent: tunehound\n", "/a", true},
        // A sitemap or unknown record does not end a group; rules before any group count for none.
        {"User-agent: *\nDisallow: /a\nSitemap: http://h/s.xml\nNoindex: /\nDisallow: /b\n", "/b",
         false},
        {"Disallow: /a\nUser-agent: *\nDisallow: /b\n", "/a", true},
        {"Disallow: /\n", "/a", true},
    });
}

TEST(RobotsTxtMatching, TakesTheLongestRuleAsWrittenAndAllowOnATie)
{
    const std::string star = "User-agent: *\n";
    ExpectVerdicts({
        {star + "Allow: /a\nDisallow: /a/b\n", "/a/b/c", false},
        {star + "Disallow: /a/b\nAllow: /a\n", "/a/c", true},
        {star + "Disallow: /p\nAllow: /p\n", "/p.html", true},
        // The rule's own length counts, not the length of the text it matched.
        {star + "Disallow: /ab\nAllow: /a*\n", "/abcdef", true},
        {star + "Allow: /a*\nDisallow: /abc\n", "/abcdef", false},
        {star + "Allow: /~ab\nDisallow: /%7Ea\n", "/~ab", false},
        {star + "Allow: /a.mid$\nDisallow: /a.mid\n", "/a.mid", true},
        {star + "Disallow: /\nAllow:\n", "/x", false},
        {star + "Disallow: /A\n", "/a", true},
        {star + "Disallow: /A\n", "/A", false},
        {star + "Disallow: private/\n", "/private/", true},   // a rule starts with the path
        // robots.txt itself, whatever the rules say.
        {star + "Disallow: /\n", "/robots.txt", true},
        {star + "Disallow: /\n", "/robots.txt?x", false},
    });
}

TEST(RobotsTxtMatching, ReadsStarAndDollarAndSeesTheQuery)
{
    const std::string star = "User-agent: *\n";
    const std::string hostile = "User-agent: *\nDisallow: /" + [] {
        std::string pattern;
        for (int i = 0; i < 60; ++i)
            pattern += "*a";
        return pattern + "*b\n";
    }();
    ExpectVerdicts({
        {star + "Disallow: /this/*/exactly\n", "/this/a/b/exactly", false},
        {star + "Disallow: /this/*/exactly\n", "/this/exactly", true},
        {star + "Disallow: /this/path/exactly$\n", "/this/path/exactly", false},
        {star + "Disallow: /this/path/exactly$\n", "/this/path/exactly/", true},
        {star + "Disallow: /this/path/exactly$\n", "/this/path/exactly?x", true},
        {star + "Disallow: /*.mid$\n", "/a/b.mid", false},
        {star + "Disallow: /*.mid$\n", "/a/b.mid?x=1", true},
        {star + "Disallow: /*.mid$\n", "/a.midi", true},
        {star + "Disallow: /*a*b*c\n", "/xaybzc/", false},
        {star + "Disallow: /*a*b*c\n", "/xcba", true},
        {star + "Disallow: /a**b$\n", "/ab", false},
        {star + "Disallow: /a**b$\n", "/abx", true},
        {star + "Disallow: *\n", "/", false},
        {star + "Disallow: /a$b\n", "/a$b", false},   // "$" inside a rule is a literal
        {star + "Disallow: /a$b\n", "/a", true},
        {star + "Disallow: /p.php?id=\n", "/p.php?id=3", false},
        {star + "Disallow: /p.php?id=\n", "/p.php", true},
        {star + "Disallow: /*?\n", "/a?b", false},
        {star + "Disallow: /*?\n", "/a", true},
        {star + "Disallow: /search$\n", "/search?q=midi", true},
        // Sixty stars: a backtracking matcher would never finish these.
        {hostile, "/" + std::string(240, 'a'), true},
        {hostile, "/" + std::string(240, 'a') + "b", false},
    });
}

TEST(RobotsTxtMatching, ComparesHighBytesAndEscapesInOneForm)
{
    const std::string star = "User-agent: *\n";
    ExpectVerdicts({
        // RFC 9309's table of percent-encoded paths.
        {star + "Disallow: /foo/bar?baz=quz\n", "/foo/bar?baz=quz", false},
        {star + "Disallow: /foo/bar?baz=https://foo.bar\n", "/foo/bar?baz=https://foo.bar", false},
        {star + "Disallow: /foo/bar?baz=https%3A%2F%2Ffoo.bar\n",
         "/foo/bar?baz=https%3A%2F%2Ffoo.bar", false},
        {star + "Disallow: /foo/bar/\xE3\x83\x84\n", "/foo/bar/%E3%83%84", false},
        {star + "Disallow: /foo/bar/%E3%83%84\n", "/foo/bar/\xE3\x83\x84", false},
        {star + "Disallow: /foo/bar/%62%61%7A\n", "/foo/bar/baz", false},
        {star + "Disallow: /foo/bar/baz\n", "/foo/bar/%62%61%7A", false},
        // Hex digits in either case; reserved characters stay apart from their escapes.
        {star + "Disallow: /a%e3%83%84\n", "/a%E3%83%84", false},
        {star + "Disallow: /a%2f\n", "/a%2Fb", false},
        {star + "Disallow: /a%2Fb\n", "/a/b", true},
        {star + "Disallow: /%7Euser/\n", "/~user/song.mid", false},
        // Shift_JIS bytes as a page wrote them, on both sides.
        {star + "Disallow: /\x83\x7E\x83\x85\x81\x5B\x83\x57\x83\x62\x83\x4E/\n",
         "/\x83\x7E\x83\x85\x81\x5B\x83\x57\x83\x62\x83\x4E/a.mid", false},
        {star + "Disallow: /%83~\n", "/\x83\x7E", false},
        // A path's "*" and "$" are matched by their escapes, never by the wildcard's text.
        {star + "Disallow: /a%2A\n", "/a*", false},
        {star + "Disallow: /a%2Ab\n", "/axb", true},
        {star + "Disallow: /a%24\n", "/a$", false},
        // A "%" that begins no escape is the character itself.
        {star + "Disallow: /100%\n", "/100%25", false},
        {star + "Disallow: /a%zz\n", "/a%zz", false},
        {star + "Disallow: /a%25\n", "/a%", false},
    });
}

TEST(RobotsTxtFile, ReadsAnyLineEndCaseSpacingAndSkipsWhatIsNoRecord)
{
    const std::string disallowA = "User-agent: *\nDisallow: /a\n";
    ExpectVerdicts({
        {disallowA, "/a", false},
        {"\xEF\xBB\xBF" + disallowA, "/a", false},
        {"User-agent: *\rDisallow: /a\r", "/a", false},
        {"User-agent: *\r\nDisallow: /a\r\n", "/a", false},
        {"User-agent: *\nDisallow: /a", "/a", false},
        {"USER-AGENT: *\ndisALLOW: /a\n", "/a", false},
        {"  User-agent :\t*  \n\tDisallow\t:  /a  \n", "/a", false},
        {"User-agent: * # everyone\nDisallow: /a # private\n", "/a", false},
        {"User-agent: *\n# Disallow: /a\n", "/a", true},
        {"User-agent: *\nDisallow: /b#/a\n", "/a", true},
        {"User-agent: *\nDisallow /a\n", "/a", true},
        {"<html><body>\nUser-agent: *\nnot a record\nDisallow: /a\n</body></html>", "/a", false},
        {Bytes("User-agent: *\n\0\xFF\xFE\x01 junk\nDisallow: /a\n"), "/a", false},
        {Bytes("User-agent: *\nDisallow: /a\0b\n"), "/a", true},
        {Bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0"), "/a", true},
        {"", "/a", true},
    });
}

// One comment line that brings text to length bytes.
void PadTo(std::string& text, size_t length)
{
    text += '#';
    text.append(length - text.size() - 1, 'x');
    text += '\n';
}

TEST(RobotsTxtFile, ReadsTheFirst500KiBInWholeLines)
{
    std::string straddling = "User-agent: *\nDisallow: /inside\n";
    PadTo(straddling, RobotsTxtParseLimit - 14);   // "Disallow: /str" comes before the cut
    straddling += "Disallow: /straddle\nDisallow: /beyond\n";
    std::string endingAtTheLimit = "User-agent: *\n";
    PadTo(endingAtTheLimit, RobotsTxtParseLimit - 16);
    endingAtTheLimit += "Disallow: /last\nDisallow: /beyond\n";
    ExpectVerdicts({
        {straddling, "/inside", false},
        {straddling, "/straddle", true},
        {straddling, "/beyond", true},
        {endingAtTheLimit, "/last", false},
        {endingAtTheLimit, "/beyond", true},
    });
}

// Whether pattern, with "*" as any run of bytes and anchored to the path's end or not,
// matches the start of path: filled in over every pair of positions, as a reference.
bool ReferenceMatch(const std::string& pattern, bool anchored, const std::string& path)
{
    std::vector<bool> reach(path.size() + 1, false);   // pattern so far consumes path[0, j)
    reach[0] = true;
    for (const char p : pattern) {
        std::vector<bool> next(path.size() + 1, false);
        for (size_t j = 0; j <= path.size(); ++j)
            next[j] = p == '*' ? reach[j] || (j > 0 && next[j - 1])
                               : j > 0 && reach[j - 1] && path[j - 1] == p;
        reach = next;
    }
    if (anchored)
        return reach[path.size()];
    for (const bool reached : reach)
        if (reached)
            return true;
    return false;
}

// Every string of up to length letters of alphabet.
std::vector<std::string> AllStrings(const std::string& alphabet, size_t length)
{
    std::vector<std::string> strings = {""};
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i].size() < length)
            for (const char c : alphabet)
                strings.push_back(strings[i] + c);
    return strings;
}

TEST(RobotsTxtMatching, AgreesWithTheReferenceOnEveryShortPattern)
{
    const std::vector<std::string> tails = AllStrings("ab*", 4);
    const std::vector<std::string> paths = AllStrings("ab", 6);
    for (const char* start : {"/", "*"})
        for (const std::string& tail : tails)
            for (const bool anchored : {false, true}) {
                const std::string pattern = start + tail;
                const std::string robots =
                    "User-agent: *\nDisallow: " + pattern + (anchored ? "$" : "") + "\n";
                const RobotsRules rules = RobotsRules::Parse(
                    reinterpret_cast<const unsigned char*>(robots.data()), robots.size());
                for (const std::string& tailOfPath : paths) {
                    const std::string path = "/" + tailOfPath;
                    ASSERT_EQ(rules.Allows(path.c_str()), !ReferenceMatch(pattern, anchored, path))
                        << pattern << (anchored ? "$" : "") << " on " << path;
                }
            }
}

}  // namespace
