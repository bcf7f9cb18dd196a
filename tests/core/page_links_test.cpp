// SPDX-License-Identifier: GPL-3.0-or-later
// The links of pages written with the habits of real ones, each page set against its links
// written out as "kind value|title".
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "crawler/page/PageLinks.h"
#include "support/LiteralBytes.h"

namespace {

const char* KindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Anchor: return "a";
    case LinkKind::Area: return "area";
    case LinkKind::Frame: return "frame";
    case LinkKind::Iframe: return "iframe";
    case LinkKind::Bgsound: return "bgsound";
    case LinkKind::Embed: return "embed";
    case LinkKind::Audio: return "audio";
    case LinkKind::Source: return "source";
    case LinkKind::Object: return "object";
    case LinkKind::Param: return "param";
    case LinkKind::Base: return "base";
    case LinkKind::Script: return "script";
    case LinkKind::Refresh: return "refresh";
    }
    return "?";
}

std::vector<std::string> Links(const std::string& page, PageCharset charset = PageCharset::Utf8,
                               const char* refreshHeader = "")
{
    PageLinkReader reader(page.data(), static_cast<int>(page.size()), charset, refreshHeader);
    std::vector<std::string> links;
    PageLink link;
    while (reader.Next(&link))
        links.push_back(std::string(KindName(link.kind)) + " " + link.value + "|" + link.title);
    return links;
}

struct LinksCase {
    std::string page;
    std::vector<std::string> links;
};

void ExpectLinks(const LinksCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(Links(cases[i].page), cases[i].links) << cases[i].page;
}

TEST(PageLinks, FindsEveryKindInPageOrder)
{
    const LinksCase cases[] = {
        {"<a href=a.html>A</a><map><AREA HREF=m.html ALT=\"Map\"></map>"
         "<frameset><frame src=f.html></frameset><iframe src='i.html'></iframe>"
         "<BGSOUND SRC=bg.mid loop=infinite><embed autostart=true src=\"e.mid\">"
         "<audio src=au.mid></audio><video><source src=s.mid></video>",
         {"a a.html|A", "area m.html|Map", "frame f.html|", "iframe i.html|", "bgsound bg.mid|",
          "embed e.mid|", "audio au.mid|", "source s.mid|"}},
        {"<a name=top>x</a><frame href=f><embed href=e><a src=s>y</a><img src=i.gif>"
         "<link href=s.css><script src=j.js></script><param name=src value=p.mid>"
         "<object><param name=autostart value=a.mid><param value=v.mid></object><param name=url value=u.mid>",
         {}},
        // The page's first base with an href; the links keep their order around it.
        {"<a href=x>X</a><base target=_top><BASE HREF=\"http://h/d/\"><a href=y>Y</a>"
         "<base href=\"http://other/\">",
         {"a x|X", "base http://h/d/|", "a y|Y"}},
        {"<frameset cols=\"20%,*\"><frame src=menu.html><frame src=main.html></frameset>"
         "<noframes><a href=main.html>Main</a></noframes>",
         {"frame menu.html|", "frame main.html|", "a main.html|Main"}},
        {"<a href>x</a><a href=\"\">y</a>", {"a |x", "a |y"}},
        {"<!-- <a href=old.html>Old</a> --><script>w('<a href=js.html>')</script>"
         "<style>a{}</style><a href=new.html>New</a>",
         {"a new.html|New"}},
    };
    ExpectLinks(cases, std::size(cases));
}

// Players' sounds: object data, and the params that name the sound inside an object.
TEST(PageLinks, ReadsAnObjectsDataAndItsSoundParams)
{
    const LinksCase cases[] = {
        {"<object data=\"welcome.mid\" type=audio/midi></object>", {"object welcome.mid|"}},
        {"<OBJECT classid=x><PARAM NAME=\"FileName\" VALUE=\"a.mid\"><param name=SRC value=b.mid>"
         "<param name=url value='c.mid'><param name=Movie value=d.swf><param name=autostart value=e.mid>"
         "</OBJECT>",
         {"param a.mid|", "param b.mid|", "param c.mid|", "param d.swf|"}},
        // Nested objects: a param counts until the outer one ends.
        {"<object><object data=in.mid></object><param name=src value=after.mid></object>"
         "<param name=src value=out.mid>",
         {"object in.mid|", "param after.mid|"}},
        {"</object><param name=src value=stray.mid><object><param name=src></object>", {}},
    };
    ExpectLinks(cases, std::size(cases));

    // An object that ends an anchor full of links is read once, after the anchor.
    std::string held;
    std::vector<std::string> heldLinks = {"a list.html|"};
    for (int i = 0; i < 16; ++i) {
        held += "<embed src=e" + std::to_string(i) + ".mid>";
        heldLinks.push_back("embed e" + std::to_string(i) + ".mid|");
    }
    heldLinks.push_back("object o.mid|");
    EXPECT_EQ(Links("<a href=list.html>" + held + "<object data=o.mid></object></a>"
                    "<param name=src value=stray.mid>"),
              heldLinks);
}

// The MIDI files a page's scripts name: in script contents and on... values, after the
// element's own link, titled like it for a and area, else by nothing (their file name).
TEST(PageLinks, ReadsTheMidiLinksScriptsWrite)
{
    const LinksCase cases[] = {
        {"<script>window.open('x.mid'); location.href=\"song.mid\"; var s = 'page.html';\n"
         "document.write('<a href=\\\"a.mid\\\">A</a>'); play('b.kar')</script>",
         {"script x.mid|", "script song.mid|", "script a.mid|", "script b.kar|"}},
        {"<a href=\"list.html\" onclick=\"window.open('c.mid')\" onMouseOver='play(&quot;d.mid&quot;)'>"
         "Songs</a>",
         {"a list.html|Songs", "script c.mid|Songs", "script d.mid|Songs"}},
        {"<a href=\"javascript:window.open('e.mid')\">Play</a>",
         {"a javascript:window.open('e.mid')|Play", "script e.mid|Play"}},
        {"<area href=\"javascript:play('f.mid')\" alt=Map onclick=\"go('g.mid')\">",
         {"area javascript:play('f.mid')|Map", "script g.mid|Map", "script f.mid|Map"}},
        {"<body onload=\"play('h.mid')\"><img src=p.gif onclick=\"play('i.mid')\"><a onclick=\"play('j.mid')\">x</a>",
         {"script h.mid|", "script i.mid|", "script j.mid|"}},
        {"<embed src=k.mid onclick=\"play('l.mid')\">", {"embed k.mid|", "script l.mid|"}},
        // Character references are decoded in on... values only.
        {"<script>go('m&amp;n.mid')</script><a href=x onclick=\"go('o&amp;p.mid')\">Y</a>",
         {"script m&amp;n.mid|", "a x|Y", "script o&p.mid|Y"}},
        // A script the page ends in is read to the end.
        {"<script>go('q.mid'); go('r.mid", {"script q.mid|"}},
        {"<script type=text/javascript><!--\ngo('s.mid') // go('t.mid')\n-->\n</script>", {"script s.mid|"}},
        {"<style>a{background:url('u.mid')}</style><div title=\"go('v.mid')\">", {}},
    };
    ExpectLinks(cases, std::size(cases));
}

std::string Refresh(const std::string& content)
{
    return "<meta http-equiv=\"refresh\" content=\"" + content + "\">";
}

// The forms of a refresh's content that browsers follow, and those they do not.
TEST(PageLinks, ReadsTheUrlOfARefreshAsABrowserDoes)
{
    const LinksCase cases[] = {
        {Refresh("0; url=new/"), {"refresh new/|"}},
        {"<META HTTP-EQUIV=Refresh CONTENT=\"5;URL=http://h/x.html\">", {"refresh http://h/x.html|"}},
        {Refresh("0;url='a.html'"), {"refresh a.html|"}},
        {Refresh("0; URL=&quot;b.html&quot; ignored"), {"refresh b.html|"}},
        {Refresh("3, c.html"), {"refresh c.html|"}},
        {Refresh("1.5 d.html"), {"refresh d.html|"}},
        {Refresh(".5 ;  Url = e.html"), {"refresh e.html|"}},
        {Refresh("0; u.html"), {"refresh u.html|"}},
        {Refresh("0; url.html"), {"refresh url.html|"}},
        {Refresh(" 10 ; url=\n f g.html\t "), {"refresh f g.html|"}},
        // No URL (the page reloads itself), no time, or no separator after it.
        {Refresh("0") + Refresh("30;") + Refresh("now; url=g.html") + Refresh("0x; url=h.html") +
             Refresh("-1; url=i.html"),
         {}},
        {"<meta http-equiv=content-type content=\"0; url=j.html\"><meta http-equiv=refresh>", {}},
    };
    ExpectLinks(cases, std::size(cases));
}

// A refresh counts in the page's head: before its first start tag that belongs in a body
// and its first text that is not white space. The Refresh header comes first.
TEST(PageLinks, ReadsARefreshInThePagesHeadOnly)
{
    const LinksCase cases[] = {
        {"<!DOCTYPE html><html><head><title>Moved</title><!-- c --><script>x()</script>"
         "<style>p{}</style><link rel=stylesheet href=s.css><bgsound src=bg.mid>" +
             Refresh("0;url=a.html") + "</head><body><a href=b.html>B</a>",
         {"bgsound bg.mid|", "refresh a.html|", "a b.html|B"}},
        {"\xEF\xBB\xBF\r\n " + Refresh("0;url=a.html"), {"refresh a.html|"}},
        {"</head>" + Refresh("0;url=a.html"), {"refresh a.html|"}},
        {"<body>" + Refresh("0;url=a.html"), {}},
        {"<p>" + Refresh("0;url=a.html"), {}},
        {"Moved. " + Refresh("0;url=a.html"), {}},
        {"&nbsp;" + Refresh("0;url=a.html"), {}},
        {"<a href=b.html>B</a>" + Refresh("0;url=a.html"), {"a b.html|B"}},
    };
    ExpectLinks(cases, std::size(cases));
    EXPECT_EQ(Links(Refresh("0;url=a.html"), PageCharset::Utf8, "0; url=header.html"),
              (std::vector<std::string>{"refresh header.html|", "refresh a.html|"}));
    EXPECT_EQ(Links("", PageCharset::Utf8, "5"), std::vector<std::string>{});
}

TEST(PageLinks, CleansValuesAsABrowserReadsThem)
{
    const LinksCase cases[] = {
        {"<a href=\"p.cgi?a=1&amp;b=2&#38;c=3&#x26;d=4&#X26;e=5&#0038;f\">",
         {"a p.cgi?a=1&b=2&c=3&d=4&e=5&f|"}},
        {"<a href=\"?x&copy=1&AMP;&amp&#128;&#0;&#;&#x;&#xZ;&lt\">",
         {"a ?x&copy=1&AMP;&amp&#128;&#0;&#;&#x;&#xZ;&lt|"}},
        {"<a href=\"&amp;amp;&#60;&gt;&quot;&apos;\">", {"a &amp;<>\"'|"}},
        {"<a href=\" \t a b\r\nc.html \n\">", {"a a bc.html|"}},
        // References first: a decoded tab or newline goes, a decoded space at the end too.
        {"<a href=\"&#32;x&#9;y&#10;z&#x20;\">", {"a xyz|"}},
        {LiteralBytes("<a href=\"x.mid\0junk\">"), {"a x.mid|"}},
        // ソング.mid in Shift_JIS
        {LiteralBytes("<a href=\"\x83\x5C\x83\x93\x83\x4F.mid\">"), {LiteralBytes("a \x83\x5C\x83\x93\x83\x4F.mid|")}},
        {"<a href=\"javascript:go('x')\">J</a><a href=mailto:me@host>M</a>",
         {"a javascript:go('x')|J", "a mailto:me@host|M"}},
    };
    ExpectLinks(cases, std::size(cases));
}

TEST(PageLinks, DropsAValueTooLongForItsBufferAndKeepsTheRest)
{
    const std::string fits(LinkValueSize - 1, 'f');
    const std::string tooLong(LinkValueSize, 'x');
    const std::string page = "<a href=" + fits + ">A</a><a href=" + tooLong +
                             ">B</a><embed src=" + tooLong + "><a href=z>C</a>" + "<a href=\"" +
                             fits + "   \">D</a>";
    EXPECT_EQ(Links(page), (std::vector<std::string>{"a " + fits + "|A", "a z|C", "a " + fits + "|D"}));
}

TEST(PageLinks, TitlesAnAnchorByItsText)
{
    const LinksCase cases[] = {
        {"<a href=x><font color=red><b>Song</b> Title</font></a>", {"a x|Song Title"}},
        {"<a href=x>\n  Two\t\twords \r\n</a>", {"a x|Two words"}},
        {"<a href=x>Tom &amp; Jerry&#10;&lt;3&gt; &nbsp;&copy;</a>", {"a x|Tom & Jerry <3> &nbsp;&copy;"}},
        {"<a href=x>a<!-- c -->b<script>s</script>c<style>d</style></a>", {"a x|abc"}},
        {LiteralBytes("<a href=x>Be\0fore</a>"), {"a x|Be"}},
        {LiteralBytes("<a href=x>A\0B<b>C</b></a>"), {"a x|A"}},
        // Only a start or end tag named a ends the text; abbr, area and audio do not.
        {"<a href=1>one <abbr>x</abbr><AREA href=m alt=M><audio src=s></audio> two</A>three",
         {"a 1|one x two", "area m|M", "audio s|"}},
        {"<a href=1>one<a href=2>two</a>", {"a 1|one", "a 2|two"}},
        {"<a href=1>one<a name=n>two</a>", {"a 1|one"}},
        {"<a href=1>runs to the end", {"a 1|runs to the end"}},
        {"<a href=x>t</a><embed src=\"y", {"a x|t"}},
        {"<a href=x>text<b", {"a x|text"}},
    };
    ExpectLinks(cases, std::size(cases));
}

TEST(PageLinks, TitlesAnAnchorWithoutTextByItsFirstImagesAlt)
{
    const LinksCase cases[] = {
        {"<a href=x><img src=s.gif></a>", {"a x|"}},
        {"<a href=x><IMG SRC=s.gif ALT=\"Song  One\"></a>", {"a x|Song One"}},
        {"<a href=x><img src=s alt=\"\"><img src=t alt=\" &#32;\"><img src=u alt=Third>"
         "<img alt=Fourth></a>",
         {"a x|Third"}},
        {"<a href=x><img alt=Picture> Text</a>", {"a x|Text"}},
        {"<img alt=Outside><a href=x></a>", {"a x|"}},
        {"<area href=m.html alt=\" Big &amp; small \"><area href=n.html>",
         {"area m.html|Big & small", "area n.html|"}},
    };
    ExpectLinks(cases, std::size(cases));
}

// A link inside an anchor's content comes after the anchor, whose title is complete by
// then; one more than the reader can hold ends the anchor's title where it stands.
TEST(PageLinks, GivesLinksInsideAnAnchorAfterIt)
{
    EXPECT_EQ(Links("<a href=song.html>Song<embed src=song.mid> here<base href=http://b/></a>"
                    "<embed src=after.mid>"),
              (std::vector<std::string>{"a song.html|Song here", "embed song.mid|", "base http://b/|",
                                        "embed after.mid|"}));

    std::string page = "<a href=x>title";
    std::vector<std::string> expected = {"a x|title"};
    for (int i = 0; i < 17; ++i) {
        page += "<embed src=" + std::to_string(i) + ".mid>";
        expected.push_back("embed " + std::to_string(i) + ".mid|");
    }
    EXPECT_EQ(Links(page + " more</a>"), expected);
}

struct CutCase {
    PageCharset charset;
    std::string text;
    std::string title;
};

TEST(PageLinks, CutsTitlesAt255BytesOfWholeCharacters)
{
    const std::string x254(254, 'x');
    const std::string x253(253, 'x');
    auto repeated = [](const std::string& text, int times) {
        std::string joined;
        for (int i = 0; i < times; ++i)
            joined += text;
        return joined;
    };
    const CutCase cases[] = {
        {PageCharset::Utf8, x254 + "\xE6\x97\xA5", x254},                     // 日
        {PageCharset::Utf8, x253.substr(1) + "\xE6\x97\xA5" "abc", x253.substr(1) + "\xE6\x97\xA5"},
        {PageCharset::Utf8, x253 + "\xF0\x9F\x8E\xB5", x253},                 // 🎵
        {PageCharset::Utf8, x254 + " yz", x254},
        {PageCharset::ShiftJis, repeated("\x83\x5C", 128), repeated("\x83\x5C", 127)},   // ソ
        {PageCharset::ShiftJis, "x" + repeated("\x83\x5C", 128), "x" + repeated("\x83\x5C", 127)},
        {PageCharset::ShiftJis, repeated("\xB1", 256), repeated("\xB1", 255)},           // ｱ
        {PageCharset::ShiftJis, repeated("\xE0\x40", 128), repeated("\xE0\x40", 127)},   // 漾
        {PageCharset::EucJp, x254 + "\xB6\xCA", x254},                        // 曲
        {PageCharset::EucJp, x253 + "\xB6\xCA", x253 + "\xB6\xCA"},
        {PageCharset::EucJp, x254 + "\x8E\xB1", x254},                        // ｱ
        {PageCharset::EucJp, x253 + "\x8F\xB0\xA1", x253},                    // JIS X 0212
        {PageCharset::SingleByte, repeated("\xE9", 300), repeated("\xE9", 255)},
    };
    for (const CutCase& c : cases) {
        const std::string page = "<a href=x>" + c.text + "</a><area href=y alt=\"" + c.text + "\">";
        EXPECT_EQ(Links(page, c.charset), (std::vector<std::string>{"a x|" + c.title, "area y|" + c.title}))
            << c.text;
    }
}

}  // namespace
