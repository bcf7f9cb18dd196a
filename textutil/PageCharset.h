// SPDX-License-Identifier: GPL-3.0-or-later
// The charset a page declares, read from a "charset=" declaration, and a cut of the page's
// bytes that keeps whole characters of that charset.
#pragma once

// The families that cut alike: every Western page is single-byte or UTF-8, every Japanese
// one UTF-8, Shift_JIS (with its Windows extensions) or EUC-JP.
enum class PageCharset { Utf8, ShiftJis, EucJp, SingleByte };

// The first "charset" in text[0, length), in any letter case, that an "=" and a name follow
// (spaces around the "=", quotes before the name). True when there is one: *charset is its
// family, SingleByte for a name outside the three multi-byte ones.
bool FindCharsetDeclaration(const char* text, int length, PageCharset* charset);

// The charset to cut a page's text by: the one contentType (the Content-Type header's value;
// null or empty when there is none) declares, else one declared in the page's first 1024
// bytes, else UTF-8.
PageCharset CharsetOfPage(const char* contentType, const char* page, int length);

// The length of the longest start of text[0, length), at most limit bytes, that ends
// between two characters of charset. Malformed bytes count as characters of their own.
int WholeCharacterPrefix(const char* text, int length, int limit, PageCharset charset);

// The bytes of the character of charset that starts at text[at] (at < length).
int CharacterLength(const char* text, int length, int at, PageCharset charset);
