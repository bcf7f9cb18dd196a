#include "crawler/PageLinks.h"

namespace {

struct LinkTag {
    const char* name;
    LinkKind kind;
    const char* attribute;
};

// The elements besides a whose attribute is a link.
const LinkTag linkTags[] = {
    {"area", LinkKind::Area, "href"},       {"frame", LinkKind::Frame, "src"},
    {"iframe", LinkKind::Iframe, "src"},    {"bgsound", LinkKind::Bgsound, "src"},
    {"embed", LinkKind::Embed, "src"},      {"audio", LinkKind::Audio, "src"},
    {"source", LinkKind::Source, "src"},    {"base", LinkKind::Base, "href"},
};

const LinkTag* LinkTagNamed(const HtmlName& name)
{
    for (const LinkTag& tag : linkTags)
        if (name.Is(tag.name))
            return &tag;
    return nullptr;
}

}  // namespace

PageLinkReader::PageLinkReader(const char* page, int length, PageCharset charset)
    : page_(page), charset_(charset), tokenizer_(page, length)
{
}

bool PageLinkReader::Next(PageLink* link)
{
    for (;;) {
        if (!anchorOpen_ && heldGiven_ < heldCount_) {
            if (Give(held_[heldGiven_++], link))
                return true;
            continue;
        }
        if (!anchorOpen_)
            heldCount_ = heldGiven_ = 0;
        if (!tokenPending_ && !tokenizer_.Next()) {
            if (anchorOpen_ && CloseAnchor(link))
                return true;
            if (heldCount_ == 0)
                return false;
            continue;
        }
        tokenPending_ = false;
        const HtmlToken& token = tokenizer_.Token();
        if (token.kind == HtmlTokenKind::Text && anchorOpen_)
            anchorText_.Append(page_, token.text);
        else if (token.kind == HtmlTokenKind::EndTag && anchorOpen_ && token.name.Is("a") &&
                 CloseAnchor(link))
            return true;
        else if (token.kind == HtmlTokenKind::StartTag && ReadStartTag(token, link))
            return true;
    }
}

// True when the tag gives a link now. A tag that ends the open anchor is read again once
// the anchor and the links it held are given.
bool PageLinkReader::ReadStartTag(const HtmlToken& tag, PageLink* link)
{
    if (tag.name.Is("a")) {
        if (!anchorOpen_) {
            OpenAnchor(tag);
            return false;
        }
        tokenPending_ = true;
        return CloseAnchor(link);
    }
    if (tag.name.Is("img")) {
        if (anchorOpen_)
            TakeImageAlt(tag);
        return false;
    }
    const LinkTag* linkTag = LinkTagNamed(tag.name);
    const HtmlAttribute* value = linkTag ? tag.Find(linkTag->attribute) : nullptr;
    if (!value)
        return false;
    if (anchorOpen_ && heldCount_ == HeldCapacity) {
        tokenPending_ = true;
        return CloseAnchor(link);
    }
    if (linkTag->kind == LinkKind::Base) {
        if (baseSeen_)
            return false;
        baseSeen_ = true;
    }
    const HtmlAttribute* alt = linkTag->kind == LinkKind::Area ? tag.Find("alt") : nullptr;
    const HeldLink found{linkTag->kind, value->value, alt ? alt->value : PageSpan{0, 0}};
    if (!anchorOpen_)
        return Give(found, link);
    held_[heldCount_++] = found;
    return false;
}

// An a without href is no link; it only ended the anchor before it.
void PageLinkReader::OpenAnchor(const HtmlToken& tag)
{
    const HtmlAttribute* href = tag.Find("href");
    if (!href)
        return;
    anchorOpen_ = true;
    anchorHref_ = href->value;
    anchorText_.Clear();
    imageAlt_.Clear();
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

bool PageLinkReader::CloseAnchor(PageLink* link)
{
    anchorOpen_ = false;
    if (!CleanLinkValue(page_, anchorHref_, link->value, LinkValueSize))
        return false;
    link->kind = LinkKind::Anchor;
    (anchorText_.IsEmpty() ? imageAlt_ : anchorText_).CopyTo(charset_, link->title);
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
    return true;
}
