// SPDX-License-Identifier: GPL-3.0-or-later
// The text a found song's title is shown as: its bytes (Shift_JIS, EUC-JP or UTF-8, as its
// page had them, and as the catalogue keeps them) decoded to UTF-8 for the window.
#pragma once

#include <string>

#include "textutil/PageCharset.h"

// A title found on a page, decoded by the charset the crawl read the page by; bytes it does
// not decode are read as a restored title's.
std::string TitleForDisplay(const char* title, PageCharset charset);

// A title read back from the catalogue, decoded on its own: valid UTF-8 as UTF-8, else as
// CP932 when it decodes without error, else EUC-JP, else Latin-1.
std::string RestoredTitleForDisplay(const char* title);

// The name iconv knows a page's charset family by; null for UTF-8.
const char* IconvCharsetName(PageCharset charset);
