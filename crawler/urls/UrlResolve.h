// SPDX-License-Identifier: GPL-3.0-or-later
// The base directory of the page being processed, and the crawl's rules on resolved URLs
// (textutil/UrlReference.h resolves them).
#pragma once

#include "textutil/UrlReference.h"

// Directory URL of the page being processed; empty before the first page.
extern char BaseDirectory[256];

// Sets BaseDirectory to the key (UrlKey.h) of url's normal form, a capture's original in a
// web archive (CaptureUrl.h), up to and including the last "/" of its path; empty when url
// has no normal form.
void ComputeBaseDirectory(const char* url);

// 1 for a URL whose path looks like a crawler trap: more than 16 segments, or the same run
// of 1 to 4 segments three times in a row ("/a/a/a/", "/1998/up/1998/up/1998/up/"). Every
// piece after a "/" of the path counts, a final empty one too; they compare byte for byte.
int IsTrapUrl(const char* url);
