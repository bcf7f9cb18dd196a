// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "textutil/PageCharset.h"

namespace {

struct DeclarationCase {
    const char* contentType;
    std::string page;
    PageCharset charset;
};

TEST(PageCharset, TakesTheHeadersDeclarationElseThePagesFirstKilobytesElseUtf8)
{
    const std::string filler(1000, ' ');
    const DeclarationCase cases[] = {
        {nullptr, "<html>\xE6\x97\xA5", PageCharset::Utf8},
        {"text/html", "<html>", PageCharset::Utf8},
        {"text/html; charset=Shift_JIS", "<meta charset=euc-jp>", PageCharset::ShiftJis},
        {"text/html;charset=\"EUC-JP\"", "", PageCharset::EucJp},
        {"text/html; charset=ISO-8859-1", "<meta charset=utf-8>", PageCharset::SingleByte},
        {"text/html; charset=", "<meta charset=sjis>", PageCharset::ShiftJis},
        {"", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">",
         PageCharset::ShiftJis},
        {"", "<META CHARSET='Windows-31J'>", PageCharset::ShiftJis},
        {"", "<meta charset = CP932>", PageCharset::ShiftJis},
        {"", "<meta charset=eucJP>", PageCharset::EucJp},
        {"", "<meta charset=x-euc-jp>", PageCharset::EucJp},
        {"", "<meta charset=UTF8>", PageCharset::Utf8},
        {"", "<meta charset=windows-1252>", PageCharset::SingleByte},
        {"", "<meta charset=iso-2022-jp>", PageCharset::SingleByte},
        // A "charset" without "=" and a name is passed over.
        {"", "<p>charset is Shift_JIS</p><meta charset=>x<meta charset=euc-jp>", PageCharset::EucJp},
        {"", filler + "<meta charset=euc-jp>", PageCharset::EucJp},
        {"", filler + filler + "<meta charset=euc-jp>", PageCharset::Utf8},
    };
    for (const DeclarationCase& c : cases)
        EXPECT_EQ(CharsetOfPage(c.contentType, c.page.data(), static_cast<int>(c.page.size())),
                  c.charset)
            << (c.contentType ? c.contentType : "(none)") << " / " << c.page.substr(0, 80);
}

struct PrefixCase {
    PageCharset charset;
    std::string text;
    int limit;
    int prefix;
};

// Well-formed text is cut in the page links' title tests; here bytes that form no whole
// character count one by one, so a cut never waits for trail bytes that are not there.
TEST(PageCharset, CutsMalformedBytesAsCharactersOfTheirOwn)
{
    const PrefixCase cases[] = {
        {PageCharset::Utf8, "abc", 5, 3},
        {PageCharset::Utf8, "ab\xE6\x97", 3, 2},           // a lead cut short by the end
        {PageCharset::Utf8, "\xE6" "abc", 2, 2},            // a lead before ASCII
        {PageCharset::Utf8, "\x80\x80\x80", 2, 2},          // stray continuation bytes
        {PageCharset::Utf8, "\xF8\x80\x80\x80", 2, 2},      // no UTF-8 lead at all
        {PageCharset::ShiftJis, "\x83" " ab", 2, 2},        // a lead before a byte no trail can be
        {PageCharset::EucJp, "\x8F\xB0" "ab", 2, 2},        // a JIS X 0212 lead with one trail
        {PageCharset::EucJp, "\x8F\xB0\xA1" "b", 2, 0},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(WholeCharacterPrefix(c.text.data(), static_cast<int>(c.text.size()), c.limit,
                                       c.charset),
                  c.prefix)
            << c.text;
}

}  // namespace
