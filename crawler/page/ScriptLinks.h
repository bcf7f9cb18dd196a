// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI links that one element's scripts write: its on... attribute values, a
// javascript: href, or the contents of a script element, read for string literals
// (ScriptLiterals.h) one source after another.
#pragma once

#include "crawler/page/HtmlTokenizer.h"
#include "crawler/page/ScriptLiterals.h"

// on... : onclick, onload, onmouseover, ...
bool IsEventHandlerName(const HtmlName& name);

class ScriptLinkQueue {
public:
    enum class Source {
        Contents,         // a script's contents, as the page has them
        HandlerValue,     // an on... value: character references decoded first
        JavaScriptHref,   // an href: read after its "javascript:" only
    };

    // page outlives the queue.
    explicit ScriptLinkQueue(const char* page) : page_(page) {}

    // Queues page[span]; a source past the queue's room is dropped, and so is an href
    // that cannot start with "javascript:".
    void Add(Source source, PageSpan span);
    // The on... values of tag; false when it has none.
    bool AddHandlers(const HtmlToken& tag);
    bool IsEmpty() const { return next_ == count_ && !reading_; }

    // The next MIDI literal of the queued sources into value (size bytes); false once they
    // are all read, and the queue is then empty.
    bool Next(char* value, int size);

private:
    static constexpr int Capacity = HtmlAttributeCapacity + 1;
    // Room for a decoded on... value or href; a literal that runs past it is unclosed.
    static constexpr int DecodedSize = 16384;

    bool StartNextSource();

    const char* page_;
    struct Queued {
        Source source;
        PageSpan span;
    } queued_[Capacity];
    int count_ = 0;
    int next_ = 0;
    bool reading_ = false;
    char decoded_[DecodedSize];
    ScriptLiteralReader literals_{"", 0};
};
