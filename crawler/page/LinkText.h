// SPDX-License-Identifier: GPL-3.0-or-later
// The two texts of a link, made from the page's bytes: its value, a URL for the resolver,
// and its title. In both, the character references &amp; &lt; &gt; &quot; &apos; and
// numeric ones of 1 to 127 (with their ";") are decoded first, every other "&" staying as
// written, and the white-space rules then apply; a NUL byte ends the text.
#pragma once

#include <cstdint>
#include <string_view>

#include "crawler/page/HtmlTokenizer.h"
#include "textutil/PageCharset.h"
#include "textutil/TextScan.h"

// Writes page[span] as a link value into value (size bytes): tab, CR and LF dropped, C0
// controls and spaces trimmed at either end, as a browser's URL parser does. False, with
// value left undefined, when it does not fit.
bool CleanLinkValue(const char* page, PageSpan span, char* value, int size);

// CleanLinkValue for a text whose character references are decoded already (or that is no
// markup, such as a header's value).
bool CleanDecodedLinkValue(std::string_view text, char* value, int size);

// Writes page[span] into text (size bytes) with its character references decoded and
// nothing else changed, cut where it does not fit or at a NUL; gives the length written.
int DecodeCharacterReferences(const char* page, PageSpan span, char* text, int size);

// Reads every "\\" of the link value before its first "?" or "#" as "/", as browsers read
// paths written as on Windows, when the value is an http or https URL or a reference
// without a scheme; the query and fragment keep theirs. On a Shift_JIS page a 0x5C that is
// a character's second byte is part of that character.
void ReadBackslashesAsSlashes(char* value, PageCharset charset);

// A title gathered from the pieces of text of an element: runs of CR, LF, tab and space as
// one space, none at either end, cut at 255 bytes of whole characters.
class TitleText {
public:
    void Clear();
    void Append(const char* page, PageSpan span);
    bool IsEmpty() const { return length_ == 0; }
    // Writes the title into title (TextBufferSize bytes), cut by charset's characters.
    void CopyTo(PageCharset charset, char* title) const;
    // A digest of the whole text, before any cut: two titles of the same text have the same.
    std::uint64_t Digest() const { return digest_; }

private:
    // Room for 255 bytes and the rest of a character of up to 4 that begins before them.
    static constexpr int Capacity = TextBufferSize + 3;
    static constexpr std::uint64_t EmptyDigest = 14695981039346656037ull;   // FNV-1a's start

    char bytes_[Capacity];
    int length_ = 0;
    std::uint64_t digest_ = EmptyDigest;
    bool spacePending_ = false;
    bool ended_ = false;   // by a NUL
};
