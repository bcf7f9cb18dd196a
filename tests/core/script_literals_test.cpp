// SPDX-License-Identifier: GPL-3.0-or-later
// The literals of script text that name MIDI files, read as JavaScript reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/page/ScriptLiterals.h"
#include "support/LiteralBytes.h"

namespace {

std::vector<std::string> MidiLiterals(const std::string& script)
{
    ScriptLiteralReader reader(script.data(), static_cast<int>(script.size()));
    std::vector<std::string> found;
    char value[1024];
    while (reader.Next(value, sizeof value))
        found.push_back(value);
    return found;
}

TEST(ScriptLiterals, ReadsQuotedMidiLinksWithTheirEscapes)
{
    const struct {
        std::string script;
        std::vector<std::string> literals;
    } cases[] = {
        {"window.open('x.mid')", {"x.mid"}},
        {"location.href=\"dir/song.MID\"", {"dir/song.MID"}},
        {"a('one.mid'); b(\"two.midi\"); c('three.kar'); d('four.rmi')",
         {"one.mid", "two.midi", "three.kar", "four.rmi"}},
        {"go('dl.cgi?f=a.mid'); go('a.mid?x=1'); go('page.html'); go('x.mid.txt')",
         {"dl.cgi?f=a.mid", "a.mid?x=1"}},
        {"go('it\\'s.mid'); go(\"say \\\"hi\\\".mid\"); go('a\\\\b.mid'); go('c\\/d.mid')",
         {"it's.mid", "say \"hi\".mid", "a\\b.mid", "c/d.mid"}},
        {"go('\\x61.mid'); go('\\u0062.mid'); go('\\xe9.mid'); go('\\u3042.mid'); go('\\q.mid')",
         {"a.mid", "b.mid", "\\xe9.mid", "\\u3042.mid", "q.mid"}},
        {"go('  spaced.mid  ')", {"spaced.mid"}},
        // A nested quoted string, as document.write writes a link.
        {"document.write('<a href=\\\"a.mid\\\">A</a><embed src=\\'b.mid\\'>')", {"a.mid", "b.mid"}},
        {"document.write(\"<a href='c.mid'>\" + 'd.mid')", {"c.mid", "d.mid"}},
        // Bare suffixes, concatenations and unclosed literals are no links.
        {"go(name + '.mid'); go('.MID'); go('./e.mid')", {"./e.mid"}},
        {"go('broken.mid\ngo('next.mid')", {"next.mid"}},
        {"go(\"f.mid", {}},
        {"go('g\\\nh.mid')", {"g\nh.mid"}},
        {LiteralBytes("go('nul\\0.mid')"), {}},
        // Comments are not read.
        {"// go('c1.mid')\ngo('k1.mid') /* go('c2.mid')\n go('c3.mid') */ go('k2.mid')", {"k1.mid", "k2.mid"}},
        {"<!-- go('c4.mid')\ngo('k3.mid')\n  --> go('c5.mid')\nx = 1 --> 0; go('k4.mid')", {"k3.mid", "k4.mid"}},
        {"go('http://host/k5.mid') // go('c6.mid')", {"http://host/k5.mid"}},
        {"go('/* not a comment */ k6.mid')", {"/* not a comment */ k6.mid"}},
        {"/* unclosed go('c7.mid')", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiLiterals(c.script), c.literals) << c.script;
}

TEST(ScriptLiterals, PassesOverALiteralTooLongForTheValue)
{
    const std::string longName(2000, 'n');
    EXPECT_EQ(MidiLiterals("go('" + longName + ".mid'); go('short.mid')"),
              std::vector<std::string>{"short.mid"});
}

}  // namespace
