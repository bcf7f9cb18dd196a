// SPDX-License-Identifier: GPL-3.0-or-later
// The charset a page declares in its own first bytes, found as a browser's prescan of the
// byte stream finds it: only a <meta charset> or a <meta http-equiv="Content-Type"
// content="...charset=..."> counts, comments and other tags' attributes are read past, and a
// label that names no encoding is passed over.
#pragma once

#include <string_view>

#include "textutil/PageCharset.h"

// Bytes of a page the prescan reads at most.
constexpr int PrescanLength = 1024;

// The charset the first PrescanLength bytes of page[0, length) declare; false when they
// declare none, or when a declaration runs past them.
bool PrescanCharset(const char* page, int length, PageCharset* charset);

// The charset a meta element's content names ("text/html; charset=euc-jp"); false when it
// names none, or a label that names no encoding.
bool CharsetOfMetaContent(std::string_view content, PageCharset* charset);
