// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "textutil/PageCharset.h"

namespace {

struct DeclarationCase {
    const char* contentType;
    std::string page;
    PageCharset charset;
};

void ExpectCharsets(const DeclarationCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const DeclarationCase& c = cases[i];
        EXPECT_EQ(CharsetOfPage(c.contentType, c.page.data(), static_cast<int>(c.page.size())),
                  c.charset)
            << (c.contentType ? c.contentType : "(none)") << " / " << c.page.substr(0, 100);
    }
}

// The header's charset parameter wins; one that names no encoding is passed over.
TEST(PageCharset, TakesTheHeadersCharsetElseThePagesElseUtf8)
{
    const DeclarationCase cases[] = {
        {nullptr, "<html>\xE6\x97\xA5", PageCharset::Utf8},
        {"text/html", "<html>", PageCharset::Utf8},
        {"text/html; charset=Shift_JIS", "<meta charset=euc-jp>", PageCharset::ShiftJis},
        {"text/html;charset=\"EUC-JP\"", "", PageCharset::EucJp},
        {"text/html; charset=ISO-8859-1", "<meta charset=utf-8>", PageCharset::SingleByte},
        {"text/html; charset=", "<meta charset=sjis>", PageCharset::ShiftJis},
        {"text/html; charset=x-unknown", "<meta charset=sjis>", PageCharset::ShiftJis},
        {"text/html; title=\"a;charset=sjis\"; charset=euc-jp", "", PageCharset::EucJp},
        {"text/html; format=flowed", "<meta charset=windows-31j>", PageCharset::ShiftJis},
    };
    ExpectCharsets(cases, std::size(cases));
}

// The page's own declaration is found as a browser's prescan of its first 1024 bytes
// finds it: in a <meta> only, past comments and every other tag's attributes.
TEST(PageCharset, FindsThePagesDeclarationAsABrowsersPrescanDoes)
{
    const std::string filler(1000, ' ');
    const DeclarationCase cases[] = {
        {"", "<script src=\"counter.js\" charset=\"utf-8\"></script>"
             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">",
         PageCharset::EucJp},
        {"", "<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"TEXT/HTML; CHARSET=X-SJIS\">", PageCharset::ShiftJis},
        {"", "<meta http-equiv=content-type content=\"text/html; charset='euc-jp'\">", PageCharset::EucJp},
        {"", "<meta charset=\"  Shift_JIS  \">", PageCharset::ShiftJis},
        {"", "<meta/charset=euc-jp>", PageCharset::EucJp},
        {"", "<meta charset = ms932>", PageCharset::ShiftJis},
        // A content's charset counts only beside http-equiv="Content-Type".
        {"", "<meta content=\"text/html; charset=Shift_JIS\"><meta charset=euc-jp>", PageCharset::EucJp},
        {"", "<meta http-equiv=refresh content=\"0; charset=euc-jp\">", PageCharset::Utf8},
        // The first attribute of a name counts.
        {"", "<meta charset=euc-jp charset=shift_jis>", PageCharset::EucJp},
        // Other places a "charset" may stand.
        {"", "<p>charset=euc-jp</p>", PageCharset::Utf8},
        {"", "<metal charset=euc-jp><meta charset=sjis>", PageCharset::ShiftJis},
        {"", "<div title=\"<meta charset=euc-jp>\"><meta charset=sjis>", PageCharset::ShiftJis},
        {"", "</p charset=euc-jp><meta charset=sjis>", PageCharset::ShiftJis},
        {"", "<!-- <meta charset=shift_jis> --><meta charset=euc-jp>", PageCharset::EucJp},
        {"", "<!--><meta charset=euc-jp>-->", PageCharset::EucJp},
        {"", "<?xml version=\"1.0\" encoding=\"euc-jp\"?><!DOCTYPE html><meta charset=sjis>", PageCharset::ShiftJis},
        // A label that names no encoding is passed over, and the prescan goes on.
        {"", "<meta charset=cp932><meta charset=eucjp><meta charset=x-euc-jp>", PageCharset::EucJp},
        {"", "<meta http-equiv=content-type content=\"text/html; charset=\"><meta charset=sjis>",
         PageCharset::ShiftJis},
        // UTF-16 declared in the page's own bytes is read as UTF-8, and ends the prescan.
        {"", "<meta charset=utf-16le><meta charset=euc-jp>", PageCharset::Utf8},
        {"", "<meta charset=windows-1252>", PageCharset::SingleByte},
        {"", "<meta charset=iso-2022-jp>", PageCharset::SingleByte},
        // Only the first 1024 bytes are read, and a declaration they cut names nothing.
        {"", filler + "<meta charset=euc-jp>", PageCharset::EucJp},
        {"", filler + filler + "<meta charset=euc-jp>", PageCharset::Utf8},
        {"", std::string(1010, ' ') + "<meta charset=euc-jp>", PageCharset::Utf8},
        {"", "<!-- " + filler + filler + " --><meta charset=euc-jp>", PageCharset::Utf8},
    };
    ExpectCharsets(cases, std::size(cases));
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
