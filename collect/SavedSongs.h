// What the collection already holds, so that each song is saved once: the URLs of the
// catalogued songs whose files exist, and the SHA-256 digest of each of their files. The
// catalogue's songs join at start (ReadCatalogue), this run's saves as they are made.
#pragma once

#include "platform/Sha256.h"

// Forgets every URL and digest.
void ForgetSavedSongs();

// A song of the catalogue whose file exists as name in the working directory: its URL is
// held at once; the file is hashed when a digest is first asked about.
void HoldCataloguedSong(const char* url, const char* name);

// A song this run saved, with the digest of its bytes.
void HoldNewSong(const char* url, const Sha256Digest& digest);

bool IsUrlHeld(const char* url);
bool IsDigestHeld(const Sha256Digest& digest);

// The digest of the file at path, read in pieces; false when it cannot be read whole.
bool Sha256OfFile(const char* path, Sha256Digest* digest);
