// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/ScriptLinks.h"

#include <string_view>

#include "crawler/page/LinkText.h"
#include "textutil/AsciiCase.h"

namespace {

constexpr std::string_view JavaScriptScheme = "javascript:";

}  // namespace

bool IsEventHandlerName(const HtmlName& name)
{
    return name.length > 2 && LowerCaseAscii(name.bytes[0]) == 'o' && LowerCaseAscii(name.bytes[1]) == 'n';
}

namespace {

// Most hrefs are told from a javascript: one by their first byte, before any decoding: "j"
// after blanks, or a character reference.
bool MayBeJavaScriptHref(const char* page, PageSpan span)
{
    for (int i = 0; i < span.length; ++i) {
        const char c = page[span.start + i];
        if (static_cast<unsigned char>(c) > 0x20)
            return c == 'j' || c == 'J' || c == '&';
    }
    return false;
}

}  // namespace

void ScriptLinkQueue::Add(Source source, PageSpan span)
{
    if (source == Source::JavaScriptHref && !MayBeJavaScriptHref(page_, span))
        return;
    if (count_ < Capacity)
        queued_[count_++] = Queued{source, span};
}

bool ScriptLinkQueue::AddHandlers(const HtmlToken& tag)
{
    bool added = false;
    for (int i = 0; i < tag.attributeCount; ++i)
        if (IsEventHandlerName(tag.attributes[i].name)) {
            Add(Source::HandlerValue, tag.attributes[i].value);
            added = true;
        }
    return added;
}

bool ScriptLinkQueue::Next(char* value, int size)
{
    for (;;) {
        if (reading_ && literals_.Next(value, size))
            return true;
        reading_ = false;
        if (next_ == count_) {
            count_ = next_ = 0;
            return false;
        }
        reading_ = StartNextSource();
    }
}

// False when the source holds nothing to read.
bool ScriptLinkQueue::StartNextSource()
{
    const Queued& queued = queued_[next_++];
    if (queued.source == Source::Contents) {
        literals_.Restart(page_ + queued.span.start, queued.span.length);
        return true;
    }
    const int length = DecodeCharacterReferences(page_, queued.span, decoded_, DecodedSize);
    if (queued.source == Source::HandlerValue) {
        literals_.Restart(decoded_, length);
        return true;
    }
    int start = 0;
    while (start < length && static_cast<unsigned char>(decoded_[start]) <= 0x20)
        ++start;
    const std::string_view text(decoded_ + start, static_cast<std::size_t>(length - start));
    if (text.size() < JavaScriptScheme.size() ||
        !EqualsIgnoringAsciiCase(text.substr(0, JavaScriptScheme.size()), JavaScriptScheme))
        return false;
    const int scriptStart = start + static_cast<int>(JavaScriptScheme.size());
    literals_.Restart(decoded_ + scriptStart, length - scriptStart);
    return true;
}
