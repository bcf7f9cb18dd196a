// SPDX-License-Identifier: GPL-3.0-or-later
// The bodies of the pages a search has read since it started, as SHA-256 digests: a page
// whose body is byte for byte one read before (a mirror of a directory under another path,
// a second host serving the same files), once each has its own path taken out (a listing
// reached again through a "current" or "up" symlink), has nothing new to lead to. Used by
// the search thread only.
#pragma once

#include <cstddef>

// true the first time body[0, length), without pageUrl's path in it (OwnPath.h), is met
// since ForgetPageBodies; also when no digest can be made of it. When pageUrl is a capture
// in a web archive, every "/web/<timestamp><modifier>/" of the body and of the path is read
// as "/web/" first (CaptureUrl.h), so that the page captured at another time, unchanged,
// is the same body.
bool MeetPageBody(const char* body, std::size_t length, const char* pageUrl);

// Made at each search start.
void ForgetPageBodies();
