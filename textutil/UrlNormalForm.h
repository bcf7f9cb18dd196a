// SPDX-License-Identifier: GPL-3.0-or-later
// The one text form every URL of the program's lists takes, so that the same page met
// twice compares equal byte for byte: scheme and host in lower case, a host written in
// another script (in UTF-8) in its A-label form ("xn--…", HostNames.h), no default port,
// "/" for an empty path, no dot segments, no fragment. Percent escapes, the query and
// bytes of 0x80 and above in the path stay as written.
#pragma once

#include "textutil/UrlParts.h"

// A URL's parts on their way to the normal form (RFC 3986 section 5.2.2's target). When a
// reference's path is merged with a base's (section 5.2.3), baseDirectory is the base path
// up to, not including, its last "/", and the path is written as baseDirectory, "/" and
// path; otherwise baseDirectory is absent.
struct UrlTarget {
    UrlPart scheme;
    UrlPart authority;
    UrlPart baseDirectory;
    UrlPart path;
    UrlPart query;
};

// Writes target in the normal form into result (256 bytes). 1 when it is an http or https
// URL with a host that converts and fits in 255 bytes; else 0 with result empty. Only the result must
// fit: a path of any length fits when its dot segments take it under that.
int ComposeNormalUrl(const UrlTarget& target, char* result);

// The normal form of an absolute URL (a typed one, or one read from a file) into result
// (256 bytes); 0, with result empty, when url is not an http(s) URL with a host or does not
// fit.
int NormaliseUrl(const char* url, char* result);
