// SPDX-License-Identifier: GPL-3.0-or-later
// What the collection already holds, so that each song is saved once: the URLs of the
// catalogued songs whose files exist, and the SHA-256 digest of each of their files. The
// catalogue's songs join at start (ReadCatalogue), this run's saves as they are made.
// The catalogue's are looked at only when first asked about, so that start-up stays fast.
#pragma once

#include "platform/Sha256.h"

// Forgets every URL and digest.
void ForgetSavedSongs();

// The catalogue's songs are the first count entries of the found list: their URLs join
// at the first question about a URL, their files are hashed at the first about a digest.
void HoldCataloguedSongs(int count);

// A song this run saved, with the digest of its bytes.
void HoldNewSong(const char* url, const Sha256Digest& digest);

// Compared in their normal forms (NormaliseUrl), a capture in a web archive by its song key.
bool IsUrlHeld(const char* url);
bool IsDigestHeld(const Sha256Digest& digest);

// The digest of the regular file at path, read in pieces; false when it cannot be read whole.
bool Sha256OfFile(const char* path, Sha256Digest* digest);
