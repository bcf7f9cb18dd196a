// SPDX-License-Identifier: GPL-3.0-or-later
// The tokenizer over markup as real pages write it, each page set against its tokens
// written out: <name attribute=[value]> for start tags, </name> for end tags, {text} for
// text. Values and text are the page's bytes, undecoded.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "crawler/page/HtmlTokenizer.h"
#include "support/LiteralBytes.h"

namespace {

// The name as the standard writes it: ASCII letters in lower case.
std::string NameOf(const HtmlName& name)
{
    std::string lowered(name.bytes, static_cast<size_t>(name.length));
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

std::string Tokens(const std::string& page)
{
    HtmlTokenizer tokenizer(page.data(), static_cast<int>(page.size()));
    std::string written;
    while (tokenizer.Next()) {
        const HtmlToken& token = tokenizer.Token();
        if (token.kind == HtmlTokenKind::Text) {
            written += "{" + page.substr(token.text.start, token.text.length) + "}";
            continue;
        }
        written += token.kind == HtmlTokenKind::EndTag ? "</" : "<";
        written += NameOf(token.name);
        for (int i = 0; i < token.attributeCount; ++i) {
            const HtmlAttribute& attribute = token.attributes[i];
            written += " " + NameOf(attribute.name) + "=[" +
                       page.substr(attribute.value.start, attribute.value.length) + "]";
        }
        written += ">";
    }
    return written;
}

struct TokenCase {
    std::string page;
    std::string tokens;
};

void ExpectTokens(const TokenCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(Tokens(cases[i].page), cases[i].tokens) << cases[i].page;
}

TEST(HtmlTokenizer, ReadsTagsAsPagesWriteThem)
{
    const TokenCase cases[] = {
        {"<A Href = stdlib/x.html>Std</A>", "<a href=[stdlib/x.html]>{Std}</a>"},
        {"<a href='x.html' TITLE=\"It's\">", "<a href=[x.html] title=[It's]>"},
        {"<a href=x.html target=_top>", "<a href=[x.html] target=[_top]>"},
        {"<a\n\thref\r\n=\n\"x\"\n>", "<a href=[x]>"},
        {"<a target=\"_blank\"href=\"b.html\"class=c>", "<a target=[_blank] href=[b.html] class=[c]>"},
        // An unquoted value takes every byte up to white space or ">", "/" included.
        {"<a href=x/>", "<a href=[x/]>"},
        {"<a href=a\"b'c<d=e>", "<a href=[a\"b'c<d=e]>"},
        {"<br/><img src=\"a\" />", "<br><img src=[a]>"},
        {"<a title=\"a>b\" href='>'>", "<a title=[a>b] href=[>]>"},
        {"<input checked disabled=>", "<input checked=[] disabled=[]>"},
        {"<a href=first HREF=second>", "<a href=[first]>"},
        {"</A class=x>", "</a>"},
        {"<a href=\"x\"\"y\">", "<a href=[x] \"y\"=[]>"},
    };
    ExpectTokens(cases, std::size(cases));
}

TEST(HtmlTokenizer, TakesALessThanSignThatStartsNoMarkupAsText)
{
    const TokenCase cases[] = {
        {"1 < 2 <> 3 <3 a<", "{1 < 2 <> 3 <3 a<}"},
        {"a</>b", "{a}{b}"},
        {"a</ x>b", "{a}{b}"},
        {"a</", "{a}{</}"},
        {"<?xml version=\"1.0\"?>a", "{a}"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">a", "{a}"},
        {std::string(100000, '<'), "{" + std::string(100000, '<') + "}"},
    };
    ExpectTokens(cases, std::size(cases));
}

TEST(HtmlTokenizer, SkipsCommentsAsBrowsersEndThem)
{
    const TokenCase cases[] = {
        {"a<!-- <a href=x> -->b", "{a}{b}"},
        {"a<!-->b", "{a}{b}"},
        {"a<!--->b", "{a}{b}"},
        {"<!-- a -- b - c --->d", "{d}"},
        {"<!-- a --!>b", "{b}"},
        {"<!-- a --!x -->b", "{b}"},
        {"<!--<!-- nested -->x-->", "{x-->}"},
        {"<!-x>a<!>b", "{a}{b}"},
        {"a<!-- never closed <a href=x>b</a>", "{a}"},
    };
    ExpectTokens(cases, std::size(cases));
}

TEST(HtmlTokenizer, ReadsScriptAndStyleContentsAsNothingUpToTheirEndTag)
{
    const TokenCase cases[] = {
        {"<script>document.write('<a href=\"x.html\">')</script><a href=y>",
         "<script></script><a href=[y]>"},
        {"<SCRIPT>s = \"</scr\" + \"ipt>\"; // <!-- </a>\n</Script >t", "<script></script>{t}"},
        {"<script>a</scripts><a href=x></script>", "<script></script>"},
        {"<script type=text/javascript>x</script foo=bar>t", "<script type=[text/javascript]></script>{t}"},
        {"<style>a<b>{}</STYLE>t", "<style></style>{t}"},
        {"<script src=\"x.js\"/><a href=y></script>z", "<script src=[x.js]></script>{z}"},
        {"<script>never closed <a href=x>", "<script>"},
        {"<script>x</script", "<script>"},
        {"<scripts><a href=x>", "<scripts><a href=[x]>"},
        // A "<script" inside a script's "<!--" hides the next "</script>".
        {"<script><!--<script></script><a href=\"x.mid\">t</a></script><a href=\"y.mid\">y</a>",
         "<script></script><a href=[y.mid]>{y}</a>"},
        {"<script><!-- x --></script><a href=y>", "<script></script><a href=[y]>"},
        {"<script><!--<SCRIPT >--></script>t", "<script></script>{t}"},
        {"<script><!--<script>--><a href=x></script>t", "<script></script>{t}"},
        {"<script><!--<script></script><a href=x>", "<script>"},
        {"<script><!--<scripts></script>t", "<script></script>{t}"},
        {"<script><!--<script></scripts></script><a href=x></script>t", "<script></script>{t}"},
        {"<script><!-<script></script>t", "<script></script>{t}"},
        {"<style><!--<script></style>t", "<style></style>{t}"},
    };
    ExpectTokens(cases, std::size(cases));
}

TEST(HtmlTokenizer, GivesNothingForATagThePageEndsIn)
{
    const TokenCase cases[] = {
        {"t<a href=\"x", "{t}"},
        {"t<a href='x>u", "{t}"},
        {"t<a href=x", "{t}"},
        {"t<a href", "{t}"},
        {"t<a", "{t}"},
        {"<a href=x>t</a", "<a href=[x]>{t}"},
        {"t<a href=\"" + std::string(100000, 'x'), "{t}"},
    };
    ExpectTokens(cases, std::size(cases));
}

// Shift_JIS trail bytes (0x40 to 0xFC) include "\" (0x5C) and "|" (0x7C) but never "<",
// ">", "=", a quote or white space, so bytes pass through tags and text untouched.
TEST(HtmlTokenizer, PassesBytesThroughUntouched)
{
    const TokenCase cases[] = {
        // 表.mid and ソング, Shift_JIS
        {LiteralBytes("<a href=\"\x95\x5C.mid\">\x83\x5C\x83\x93\x83\x4F</a>"),
         LiteralBytes("<a href=[\x95\x5C.mid]>{\x83\x5C\x83\x93\x83\x4F}</a>")},
        // ポ表示.html unquoted, Shift_JIS
        {LiteralBytes("<a href=\x83\x7C\x95\x5C\x8E\xA6.html>"),
         LiteralBytes("<a href=[\x83\x7C\x95\x5C\x8E\xA6.html]>")},
        // 曲 in EUC-JP and UTF-8, in a value and in an attribute name
        {LiteralBytes("<a title='\xB6\xCA' \xE6\x9B\xB2=1>"), LiteralBytes("<a title=[\xB6\xCA] \xE6\x9B\xB2=[1]>")},
        {LiteralBytes("<a href=\"x\0y\">\0t"), LiteralBytes("<a href=[x\0y]>{\0t}")},
        {LiteralBytes("<a\0 href=x>"), LiteralBytes("<a\0 href=[x]>")},
    };
    ExpectTokens(cases, std::size(cases));
}

TEST(HtmlTokenizer, ReadsPastAttributesBeyondItsCapacityToTheTagsEnd)
{
    std::string page = "<a";
    std::string kept = "<a";
    for (int i = 0; i < HtmlAttributeCapacity + 8; ++i) {
        page += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        if (i < HtmlAttributeCapacity)
            kept += " x" + std::to_string(i) + "=[" + std::to_string(i) + "]";
    }
    EXPECT_EQ(Tokens(page + " href=h>t</a>"), kept + ">{t}</a>");
}

}  // namespace
