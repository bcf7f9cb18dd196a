// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/PageLinks.h"

#include <cstring>
#include <string_view>

#include "crawler/page/RefreshLink.h"
#include "textutil/AsciiCase.h"

namespace {

struct LinkTag {
    std::string_view name;
    LinkKind kind;
    std::string_view attribute;
};

// The elements besides a whose attribute is a link.
constexpr LinkTag linkTags[] = {
    {"area", LinkKind::Area, "href"},       {"frame", LinkKind::Frame, "src"},
    {"iframe", LinkKind::Iframe, "src"},    {"bgsound", LinkKind::Bgsound, "src"},
    {"embed", LinkKind::Embed, "src"},      {"audio", LinkKind::Audio, "src"},
    {"source", LinkKind::Source, "src"},    {"object", LinkKind::Object, "data"},
    {"base", LinkKind::Base, "href"},
};

// The elements a page's head may hold: any other start tag begins its body.
constexpr std::string_view headElements[] = {
    "html", "head", "title", "base", "basefont", "bgsound", "link", "meta", "noscript",
    "noframes", "style", "script", "template",
};

bool BelongsInHead(const HtmlName& name)
{
    for (const std::string_view element : headElements)
        if (name.Is(element))
            return true;
    return false;
}

bool IsHtmlWhiteSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Room for a meta's http-equiv and content, their character references decoded.
constexpr int HttpEquivSize = 16;
constexpr int RefreshContentSize = 2 * LinkValueSize;

// The names of an object's params whose value is its sound.
constexpr std::string_view soundParamNames[] = {"src", "filename", "url", "movie"};

const LinkTag* LinkTagNamed(const HtmlName& name)
{
    for (const LinkTag& tag : linkTags)
        if (name.Is(tag.name))
            return &tag;
    return nullptr;
}

}  // namespace

PageLinkReader::PageLinkReader(const char* page, int length, PageCharset charset, const char* refreshHeader)
    : page_(page), charset_(charset), refreshHeader_(refreshHeader), tokenizer_(page, length), scripts_(page)
{
    scriptTitle_[0] = '\0';
}

bool PageLinkReader::Next(PageLink* link)
{
    if (refreshHeader_) {
        const char* header = refreshHeader_;
        refreshHeader_ = nullptr;
        if (GiveRefresh(header, link))
            return true;
    }
    for (;;) {
        if (GiveScriptLink(link))
            return true;
        if (!anchorOpen_ && heldGiven_ < heldCount_) {
            if (Give(held_[heldGiven_++], link))
                return true;
            continue;
        }
        if (!anchorOpen_)
            heldCount_ = heldGiven_ = 0;
        if (!tokenPending_ && !tokenizer_.Next()) {
            if (scriptStart_ >= 0) {   // a script the page ends in is read to the end
                scripts_.Add(ScriptLinkQueue::Source::Contents,
                             PageSpan{scriptStart_, tokenizer_.Position() - scriptStart_});
                scriptStart_ = -1;
                scriptTitle_[0] = '\0';
                continue;
            }
            if (anchorOpen_ && CloseAnchor(link))
                return true;
            if (heldCount_ == 0)
                return false;
            continue;
        }
        tokenPending_ = false;
        const HtmlToken& token = tokenizer_.Token();
        if (token.kind == HtmlTokenKind::Text && inHead_)
            NoteHeadText(token.text);
        if (token.kind == HtmlTokenKind::Text && anchorOpen_)
            anchorText_.Append(page_, token.text);
        else if (token.kind == HtmlTokenKind::EndTag && ReadEndTag(token, link))
            return true;
        else if (token.kind == HtmlTokenKind::StartTag && ReadStartTag(token, link))
            return true;
    }
}

// A page's text ends its head, unless it is white space (a UTF-8 byte order mark before
// the page's first byte) or the title's.
void PageLinkReader::NoteHeadText(PageSpan text)
{
    if (inTitle_)
        return;
    int at = text.start;
    if (at == 0 && text.length >= 3 && std::memcmp(page_, "\xEF\xBB\xBF", 3) == 0)
        at = 3;
    for (; at < text.start + text.length; ++at)
        if (!IsHtmlWhiteSpace(page_[at])) {
            inHead_ = false;
            return;
        }
}

bool PageLinkReader::GiveRefresh(std::string_view content, PageLink* link) const
{
    std::string_view url;
    if (!RefreshUrl(content, &url) || !CleanDecodedLinkValue(url, link->value, LinkValueSize))
        return false;
    link->kind = LinkKind::Refresh;
    link->title[0] = '\0';
    link->textDigest = 0;
    return true;
}

// A refresh counts in the page's head only.
bool PageLinkReader::ReadMeta(const HtmlToken& meta, PageLink* link) const
{
    const HtmlAttribute* httpEquiv = meta.Find("http-equiv");
    const HtmlAttribute* content = meta.Find("content");
    if (!inHead_ || !httpEquiv || !content)
        return false;
    char equiv[HttpEquivSize];
    DecodeCharacterReferences(page_, httpEquiv->value, equiv, HttpEquivSize);
    if (!EqualsIgnoringAsciiCase(equiv, "refresh"))
        return false;
    char decoded[RefreshContentSize];
    const int length = DecodeCharacterReferences(page_, content->value, decoded, RefreshContentSize);
    if (length == RefreshContentSize - 1)
        return false;   // too long to be read whole
    return GiveRefresh(std::string_view(decoded, static_cast<std::size_t>(length)), link);
}

// True when the tag gives a link now. A tag that ends the open anchor is read again once
// the anchor and the links it held are given.
bool PageLinkReader::ReadStartTag(const HtmlToken& tag, PageLink* link)
{
    if (inHead_ && !BelongsInHead(tag.name))
        inHead_ = false;
    if (tag.name.Is("title"))
        inTitle_ = true;
    if (tag.name.Is("meta"))
        return ReadMeta(tag, link);
    if (tag.name.Is("a")) {
        if (!anchorOpen_) {
            OpenAnchor(tag);
            return false;
        }
        tokenPending_ = true;
        return CloseAnchor(link);
    }
    const LinkTag* linkTag = LinkTagNamed(tag.name);
    const HtmlAttribute* value = linkTag ? tag.Find(linkTag->attribute) : nullptr;
    LinkKind kind = linkTag ? linkTag->kind : LinkKind::Param;
    if (!linkTag && IsParamLink(tag, &value))
        kind = LinkKind::Param;
    // Read again after the anchor: nothing of the tag is taken before that.
    if (anchorOpen_ && value && heldCount_ == HeldCapacity) {
        tokenPending_ = true;
        return CloseAnchor(link);
    }
    if (tag.name.Is("img") && anchorOpen_)
        TakeImageAlt(tag);
    if (tag.name.Is("script"))
        scriptStart_ = tokenizer_.Position();
    else if (tag.name.Is("object"))
        ++objectDepth_;
    QueueScripts(tag, kind == LinkKind::Area ? value : nullptr);
    if (!value)
        return false;
    if (kind == LinkKind::Base) {
        if (baseSeen_)
            return false;
        baseSeen_ = true;
    }
    const HtmlAttribute* alt = kind == LinkKind::Area ? tag.Find("alt") : nullptr;
    const HeldLink found{kind, value->value, alt ? alt->value : PageSpan{0, 0}};
    if (!anchorOpen_)
        return Give(found, link);
    held_[heldCount_++] = found;
    return false;
}

// The end of a script queues its contents, the end of an anchor gives it.
bool PageLinkReader::ReadEndTag(const HtmlToken& tag, PageLink* link)
{
    if (tag.name.Is("title"))
        inTitle_ = false;
    if (anchorOpen_ && tag.name.Is("a"))
        return CloseAnchor(link);
    if (tag.name.Is("script") && scriptStart_ >= 0) {
        const int contentsEnd = static_cast<int>(tag.name.bytes - page_) - 2;   // its "</"
        scripts_.Add(ScriptLinkQueue::Source::Contents,
                     PageSpan{scriptStart_, contentsEnd - scriptStart_});
        scriptStart_ = -1;
        scriptTitle_[0] = '\0';
        return false;
    }
    if (tag.name.Is("object") && objectDepth_ > 0)
        --objectDepth_;
    return false;
}

// A param inside an object whose name says its value is the object's sound.
bool PageLinkReader::IsParamLink(const HtmlToken& tag, const HtmlAttribute** value) const
{
    if (objectDepth_ == 0 || !tag.name.Is("param"))
        return false;
    const HtmlAttribute* name = tag.Find("name");
    if (!name)
        return false;
    const std::string_view nameText(page_ + name->value.start,
                                    static_cast<std::size_t>(name->value.length));
    for (const std::string_view soundName : soundParamNames)
        if (EqualsIgnoringAsciiCase(nameText, soundName)) {
            *value = tag.Find("value");
            return *value != nullptr;
        }
    return false;
}

// The on... values of an element other than an anchor, and an area's javascript: href,
// with the element's title: an area's alt, else none.
void PageLinkReader::QueueScripts(const HtmlToken& tag, const HtmlAttribute* href)
{
    const bool handlers = scripts_.AddHandlers(tag);
    if (href)
        scripts_.Add(ScriptLinkQueue::Source::JavaScriptHref, href->value);
    if (!handlers && scripts_.IsEmpty())
        return;
    TitleText title;
    const HtmlAttribute* alt = href ? tag.Find("alt") : nullptr;
    if (alt)
        title.Append(page_, alt->value);
    title.CopyTo(charset_, scriptTitle_);
    scriptTextDigest_ = title.Digest();
}

// Most tokens leave no script to read.
bool PageLinkReader::GiveScriptLink(PageLink* link)
{
    if (scripts_.IsEmpty() || !scripts_.Next(link->value, LinkValueSize))
        return false;
    link->kind = LinkKind::Script;
    std::memcpy(link->title, scriptTitle_, std::strlen(scriptTitle_) + 1);
    link->textDigest = scriptTextDigest_;
    return true;
}

// An a without href is no link; it only ended the anchor before it. Its on... values wait
// for its title.
void PageLinkReader::OpenAnchor(const HtmlToken& tag)
{
    const HtmlAttribute* href = tag.Find("href");
    if (!href) {
        QueueScripts(tag, nullptr);
        return;
    }
    anchorOpen_ = true;
    anchorHref_ = href->value;
    anchorText_.Clear();
    imageAlt_.Clear();
    anchorHandlerCount_ = 0;
    for (int i = 0; i < tag.attributeCount; ++i)
        if (IsEventHandlerName(tag.attributes[i].name))
            anchorHandlers_[anchorHandlerCount_++] = tag.attributes[i].value;
}

// The first image with a non-empty alt titles an anchor that has no text.
void PageLinkReader::TakeImageAlt(const HtmlToken& image)
{
    const HtmlAttribute* alt = image.Find("alt");
    if (!imageAlt_.IsEmpty() || !alt)
        return;
    imageAlt_.Clear();
    imageAlt_.Append(page_, alt->value);
}

// The anchor's scripts are given after it, with its title; the queue is empty before them.
bool PageLinkReader::CloseAnchor(PageLink* link)
{
    anchorOpen_ = false;
    const TitleText& title = anchorText_.IsEmpty() ? imageAlt_ : anchorText_;
    for (int i = 0; i < anchorHandlerCount_; ++i)
        scripts_.Add(ScriptLinkQueue::Source::HandlerValue, anchorHandlers_[i]);
    scripts_.Add(ScriptLinkQueue::Source::JavaScriptHref, anchorHref_);
    if (!scripts_.IsEmpty()) {
        title.CopyTo(charset_, scriptTitle_);
        scriptTextDigest_ = title.Digest();
    }
    if (!CleanLinkValue(page_, anchorHref_, link->value, LinkValueSize))
        return false;
    link->kind = LinkKind::Anchor;
    title.CopyTo(charset_, link->title);
    link->textDigest = title.Digest();
    return true;
}

bool PageLinkReader::Give(const HeldLink& found, PageLink* link) const
{
    if (!CleanLinkValue(page_, found.value, link->value, LinkValueSize))
        return false;
    link->kind = found.kind;
    TitleText alt;
    alt.Append(page_, found.alt);
    alt.CopyTo(charset_, link->title);
    link->textDigest = alt.Digest();
    return true;
}
