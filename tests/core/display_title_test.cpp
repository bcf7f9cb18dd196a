// SPDX-License-Identifier: GPL-3.0-or-later
// Found titles as the window shows them: the page's bytes decoded by the charset the crawl
// read the page by while searching, and each on its own after a restart.
#include <gtest/gtest.h>

#include <string>

#include "collect/DisplayTitle.h"
#include "platform/TextConvert.h"

namespace {

// さくらさくら in Shift_JIS and EUC-JP, ふるさと in Shift_JIS.
const char sakuraSjis[] = "\x82\xb3\x82\xad\x82\xe7\x82\xb3\x82\xad\x82\xe7";
const char sakuraEuc[] = "\xa4\xb5\xa4\xaf\xa4\xe9\xa4\xb5\xa4\xaf\xa4\xe9";
const char furusatoSjis[] = "\x82\xd3\x82\xe9\x82\xb3\x82\xc6";

TEST(DisplayTitle, DecodesATitleByItsPagesCharset)
{
    const struct {
        const char* title;
        PageCharset charset;
        const char* shown;
    } cases[] = {
        {sakuraSjis, PageCharset::ShiftJis, "さくらさくら"},
        {sakuraEuc, PageCharset::EucJp, "さくらさくら"},
        {"さくらさくら", PageCharset::Utf8, "さくらさくら"},
        {"Caf\xe9", PageCharset::SingleByte, "Café"},
        {"Song 1", PageCharset::ShiftJis, "Song 1"},
        // Bytes the page's charset does not decode are read as a restored title's.
        {sakuraEuc, PageCharset::Utf8, "さくらさくら"},
        {"\x82", PageCharset::ShiftJis, "\xc2\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleForDisplay(c.title, c.charset), c.shown) << c.shown;
}

TEST(DisplayTitle, DecodesEachRestoredTitleOnItsOwn)
{
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"ふるさと", "ふるさと"},
        {furusatoSjis, "ふるさと"},
        {sakuraSjis, "さくらさくら"},
        {sakuraEuc, "さくらさくら"},
        {"\x83\x5c\x83\x93\x83\x4f.mid", "ソング.mid"},   // a trail byte that is "\"
        {"Caf\xe9 \xff", "Café ÿ"},
        {"plain.mid", "plain.mid"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoredTitleForDisplay(c.title), c.shown) << c.shown;
}

TEST(TextConvert, EncodesWhatTheCharsetHoldsAndMarksTheRest)
{
    std::string encoded;
    ASSERT_TRUE(EncodeFromUtf8("CP932", "練習 é.mid", &encoded));
    EXPECT_EQ(encoded, "\x97\xfb\x8f\x4b ?.mid");
    ASSERT_TRUE(EncodeFromUtf8("EUC-JP", "曲\xff.mid", &encoded));
    EXPECT_EQ(encoded, "\xb6\xca?.mid");
    EXPECT_FALSE(EncodeFromUtf8("no-such-charset", "x", &encoded));
    std::string decoded;
    EXPECT_FALSE(DecodeToUtf8("CP932", "\x82", 1, &decoded));
}

}  // namespace
