// SPDX-License-Identifier: GPL-3.0-or-later
// Resolution of a URL reference against a base by RFC 3986 section 5.2, into the normal form
// of every URL of the lists (textutil/UrlNormalForm.h).
#pragma once

#include "textutil/UrlNormalForm.h"

// Resolves the link reference (referenceLength bytes, or up to a NUL among them) against
// base, an absolute URL, into its normal form in result (256 bytes, apart from both). 1 when
// the outcome is an http or https URL with a host that fits in 255 bytes; else 0 with result
// empty: another scheme, no host, too long, or a relative reference against a base that is
// not an http(s) URL with a host.
int ResolveUrl(const char* base, const char* reference, int referenceLength, char* result);
// The same against a base already split (SplitUrl), for the many links of one page.
int ResolveUrl(const UrlParts& base, const char* reference, int referenceLength, char* result);
