// SPDX-License-Identifier: GPL-3.0-or-later
// The charset a page is read by, and a cut of the page's bytes that keeps whole characters
// of that charset.
#pragma once

// The families that cut alike: every Western page is single-byte or UTF-8, every Japanese
// one UTF-8, Shift_JIS (with its Windows extensions) or EUC-JP.
enum class PageCharset { Utf8, ShiftJis, EucJp, SingleByte };

// The charset the charset parameter of contentType (a Content-Type header's value) names;
// false when it has none, or one that names no encoding.
bool CharsetOfContentType(const char* contentType, PageCharset* charset);

// The charset a page is read by, as a browser finds it: the one contentType (null or empty
// when there is none) names, else the one the page declares in its first bytes
// (CharsetPrescan.h), else UTF-8.
PageCharset CharsetOfPage(const char* contentType, const char* page, int length);

// The length of the longest start of text[0, length), at most limit bytes, that ends
// between two characters of charset. Malformed bytes count as characters of their own.
int WholeCharacterPrefix(const char* text, int length, int limit, PageCharset charset);

// The bytes of the character of charset that starts at text[at] (at < length).
int CharacterLength(const char* text, int length, int at, PageCharset charset);
