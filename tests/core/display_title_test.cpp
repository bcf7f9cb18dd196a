// SPDX-License-Identifier: GPL-3.0-or-later
// Titles in UTF-8: a link's text converted from the charset its page was read by, and text
// of no known charset (an older catalogue line, an archive member's or a server's file name)
// decoded by what it holds.
#include <gtest/gtest.h>

#include <string>

#include "collect/DisplayTitle.h"
#include "textutil/TextScan.h"

namespace {

// さくらさくら in Shift_JIS and EUC-JP, ふるさと in Shift_JIS.
const char sakuraSjis[] = "\x82\xb3\x82\xad\x82\xe7\x82\xb3\x82\xad\x82\xe7";
const char sakuraEuc[] = "\xa4\xb5\xa4\xaf\xa4\xe9\xa4\xb5\xa4\xaf\xa4\xe9";
const char furusatoSjis[] = "\x82\xd3\x82\xe9\x82\xb3\x82\xc6";

std::string InUtf8(const std::string& title, PageCharset charset)
{
    char result[TextBufferSize];
    return TitleInUtf8(title.c_str(), charset, result);
}

TEST(DisplayTitle, ConvertsALinksTitleFromItsPagesCharset)
{
    std::string long_sjis = "a";   // a, then 100 あ: 201 bytes, 301 in UTF-8
    std::string long_utf8 = "a";   // a, then the 84 あ that fit in 255 bytes
    for (int i = 0; i < 100; ++i) {
        long_sjis += "\x82\xa0";
        if (i < 84)
            long_utf8 += "あ";
    }
    const struct {
        std::string title;
        PageCharset charset;
        std::string utf8;
    } cases[] = {
        {sakuraSjis, PageCharset::ShiftJis, "さくらさくら"},
        {sakuraEuc, PageCharset::EucJp, "さくらさくら"},
        {"さくらさくら", PageCharset::Utf8, "さくらさくら"},
        {"Caf\xe9", PageCharset::SingleByte, "Café"},
        {"Song 1", PageCharset::ShiftJis, "Song 1"},
        // Bytes the page's charset does not convert are decoded by what they hold.
        {sakuraEuc, PageCharset::Utf8, "さくらさくら"},
        {"\x82", PageCharset::ShiftJis, "\xc2\x82"},
        // The cut at 255 bytes falls on the UTF-8 bytes, between two characters.
        {long_sjis, PageCharset::ShiftJis, long_utf8},
        {long_utf8 + "あ", PageCharset::Utf8, long_utf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InUtf8(c.title, c.charset), c.utf8) << c.utf8;
}

// EUC-JP's two-byte characters are often valid CP932 too, where they fall apart into
// half-width katakana: the decoding with fewer of them wins.
TEST(DisplayTitle, DecodesTextOfNoKnownCharsetByWhatItHolds)
{
    const struct {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"ふるさと", "ふるさと"},
        {furusatoSjis, "ふるさと"},
        {sakuraSjis, "さくらさくら"},
        {sakuraEuc, "さくらさくら"},
        {"\xc0\xd6\xa4\xc8\xa4\xf3\xa4\xdc", "赤とんぼ"},   // EUC-JP, CP932 too: ﾀﾖ､ﾈ...
        {"\xb9\xc8\xcd\xd5", "紅葉"},                        // EUC-JP, CP932 too: ｹﾈﾍﾕ
        {"\xb6\xc5\xb2", "ｶﾅｲ"},                             // half-width katakana, no EUC-JP
        {"\xe0\xa1", "爍"},                                   // both, no katakana: CP932
        {"\x83\x5c\x83\x93\x83\x4f.mid", "ソング.mid"},      // a trail byte that is "\"
        {"Caf\xe9 \xff", "Café ÿ"},                           // neither: Latin-1
        {"plain.mid", "plain.mid"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUnknownText(c.text), c.utf8) << c.utf8;
}

}  // namespace
