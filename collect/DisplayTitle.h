// SPDX-License-Identifier: GPL-3.0-or-later
// Titles in UTF-8, as this system writes text: a link's title is converted from the charset
// its page was read by, and kept, catalogued and shown so; text of no known charset (a title
// an older build catalogued in its page's bytes, an archive member's name, a
// Content-Disposition name) is decoded by what it holds.
#pragma once

#include <string>
#include <string_view>

#include "textutil/PageCharset.h"
#include "textutil/TextScan.h"

// text in UTF-8: as it is when it is valid UTF-8; else decoded as CP932 or as EUC-JP,
// whichever decodes it without error, and when both do, the one whose text holds fewer
// half-width katakana (U+FF61 to U+FF9F, into which EUC-JP's two-byte characters read as
// CP932 fall apart), CP932 on a tie; else as Latin-1. asCp932, when given, is the text as a
// CP932 reader is to take it, where that differs.
std::string DecodeUnknownText(std::string_view text);
std::string DecodeUnknownText(std::string_view text, std::string_view asCp932);

// title, text of a page read by charset, in UTF-8: converted from charset, or decoded by
// DecodeUnknownText where charset does not convert it, and cut at 255 bytes between two
// characters. Gives title itself when it is that already, else result (TextBufferSize
// bytes) holding it.
const char* TitleInUtf8(const char* title, PageCharset charset, char* result);

// text, UTF-8, cut at 255 bytes between two characters into result (TextBufferSize bytes).
void CutUtf8Title(std::string_view text, char* result);

// The name iconv knows a page's charset family by; null for UTF-8.
const char* IconvCharsetName(PageCharset charset);
