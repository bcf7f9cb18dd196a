// Turns the links of a page into absolute URLs in one textual form, so that the same page
// met twice compares equal byte for byte.
#pragma once

// Directory URL of the page being processed; empty before the first page.
extern char BaseDirectory[256];

// Derives BaseDirectory from CurrentUrl.
void ComputeBaseDirectory();

// Rewrites a link (256-byte buffer) in place into an absolute URL against BaseDirectory.
void ResolveLink(char* link);

// Removes the first path segment that repeats the segment before it.
void RemoveRepeatedSegment(char* text);
