// SPDX-License-Identifier: GPL-3.0-or-later
// A URL reference split into the five parts of RFC 3986 (scheme, authority, path, query,
// fragment), as ranges of its bytes; nothing is copied, decoded or checked beyond the split.
#pragma once

// length bytes from start; length is -1 when the part is absent, which differs from an
// empty part: "http://h/p?" has an empty query, "http://h/p" none.
struct UrlPart {
    const char* start;
    int length;

    bool Defined() const { return length >= 0; }
};

struct UrlParts {
    UrlPart scheme;      // without its ":"
    UrlPart authority;   // without its "//"
    UrlPart path;        // always defined, perhaps empty
    UrlPart query;       // without its "?"
    UrlPart fragment;    // without its "#"
};

// The parts of the first length bytes of text. A scheme is a letter followed by letters,
// digits, "+", "-" or "." up to a ":"; text that does not start so has none.
UrlParts SplitUrl(const char* text, int length);
