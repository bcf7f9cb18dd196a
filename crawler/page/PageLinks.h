// SPDX-License-Identifier: GPL-3.0-or-later
// The links of a page in page order, as a browser finds them: a and area href, frame,
// iframe, bgsound, embed, audio and source src, object data, the src, filename, url or
// movie param of an object, the page's first base href, and the page a refresh leads to
// (its Refresh header's, then each <meta http-equiv="refresh"> of its head's); and the MIDI
// links its scripts write (ScriptLinks.h), after the element's own link. Values come
// cleaned but unresolved; schemes are left for the resolver to judge.
#pragma once

#include <cstdint>
#include <string_view>

#include "crawler/page/HtmlTokenizer.h"
#include "crawler/page/LinkText.h"
#include "crawler/page/ScriptLinks.h"
#include "textutil/PageCharset.h"
#include "textutil/TextScan.h"

enum class LinkKind {
    Anchor, Area, Frame, Iframe, Bgsound, Embed, Audio, Source, Object, Param, Base,
    Script,    // a MIDI file a script names
    Refresh,   // the page a refresh leads to
};

// Room for a link value and its NUL. A longer value is dropped with its link: a URL of 256
// bytes or more is refused later anyway.
constexpr int LinkValueSize = 1024;

struct PageLink {
    LinkKind kind;
    char value[LinkValueSize];
    // An anchor's text (else its first image's alt), an area's alt, and theirs for the
    // links their scripts write; empty for the other kinds and for a link with no text,
    // which is then named by its URL's file name.
    char title[TextBufferSize];
    // A digest of the whole text title was cut from (TitleText::Digest), when it is not empty.
    std::uint64_t textDigest;
};

class PageLinkReader {
public:
    // page[0, length) and refreshHeader (the page's Refresh header, "" for none) stay
    // readable and unchanged while the reader is used; charset is the page's, for cutting
    // titles.
    PageLinkReader(const char* page, int length, PageCharset charset, const char* refreshHeader = "");

    // The next link of the page into *link; false when there are no more.
    bool Next(PageLink* link);

private:
    // A link inside an anchor's content, given after the anchor once its title is known.
    struct HeldLink {
        LinkKind kind;
        PageSpan value;
        PageSpan alt;
    };
    // Links one anchor can hold; one more ends that anchor's title there.
    static constexpr int HeldCapacity = 16;

    void NoteHeadText(PageSpan text);
    bool GiveRefresh(std::string_view content, PageLink* link) const;
    bool ReadMeta(const HtmlToken& meta, PageLink* link) const;
    bool ReadStartTag(const HtmlToken& tag, PageLink* link);
    bool ReadEndTag(const HtmlToken& tag, PageLink* link);
    bool IsParamLink(const HtmlToken& tag, const HtmlAttribute** value) const;
    void QueueScripts(const HtmlToken& tag, const HtmlAttribute* href);
    bool GiveScriptLink(PageLink* link);
    void OpenAnchor(const HtmlToken& tag);
    void TakeImageAlt(const HtmlToken& image);
    bool CloseAnchor(PageLink* link);
    bool Give(const HeldLink& found, PageLink* link) const;

    const char* page_;
    PageCharset charset_;
    const char* refreshHeader_;   // null once read
    HtmlTokenizer tokenizer_;
    // The page's head lasts until the first start tag that belongs in a body or the first
    // text that is not white space, the title's apart.
    bool inHead_ = true;
    bool inTitle_ = false;
    bool tokenPending_ = false;   // the current token ended an anchor and is read again
    bool baseSeen_ = false;
    bool anchorOpen_ = false;
    PageSpan anchorHref_{0, 0};
    TitleText anchorText_;
    TitleText imageAlt_;
    HeldLink held_[HeldCapacity];
    int heldCount_ = 0;
    int heldGiven_ = 0;
    int objectDepth_ = 0;        // object elements open
    int scriptStart_ = -1;       // where the open script's contents begin; -1: none open
    PageSpan anchorHandlers_[HtmlAttributeCapacity];
    int anchorHandlerCount_ = 0;
    ScriptLinkQueue scripts_;
    char scriptTitle_[TextBufferSize];   // the title of the links scripts_ gives
    std::uint64_t scriptTextDigest_ = 0;
};
