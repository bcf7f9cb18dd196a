// Link resolution by RFC 3986 section 5.2, and the one text form every URL of the lists
// takes, so that the same page met twice compares equal byte for byte: scheme and host in
// lower case, no default port, "/" for an empty path, no dot segments, no fragment. Percent
// escapes, the query and bytes of 0x80 and above stay as written.
#pragma once

// Directory URL of the page being processed; empty before the first page.
extern char BaseDirectory[256];

// Resolves the link reference (referenceLength bytes, or up to a NUL among them) against
// base, an absolute URL, into result (256 bytes, apart from both). 1 when the outcome is an
// http or https URL with a host that fits in 255 bytes; else 0 with result empty: another
// scheme, no host, too long, or a relative reference against a base that is not an
// http(s) URL with a host. Dot segments are removed as the path is built, so a path whose
// segments exceed 255 bytes before a later ".." takes them off does not fit either.
int ResolveUrl(const char* base, const char* reference, int referenceLength, char* result);

// The normal form of an absolute URL (a typed one) into result (256 bytes); 0, with result
// empty, when url is not an http(s) URL with a host or does not fit.
int NormaliseUrl(const char* url, char* result);

// Sets BaseDirectory to url's normal form up to and including the last "/" of its path;
// empty when url has no normal form.
void ComputeBaseDirectory(const char* url);

// 1 for a URL whose path looks like a crawler trap: more than 16 segments, or one segment
// three or more times in a row. Every piece after a "/" of the path counts, a final empty
// one too.
int IsTrapUrl(const char* url);
