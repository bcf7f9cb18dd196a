// SPDX-License-Identifier: GPL-3.0-or-later
// Songs packed in an archive (midi.lzh, songs.zip): the archive downloaded into memory once,
// never saved itself, and each MIDI member of it saved and catalogued as a song of its own.
#pragma once

#include "collect/StorageFault.h"
#include "fetch/RedirectChain.h"

// The path, or a query value, ends in ".lzh", ".lha" or ".zip", in any letter case.
int IsArchiveLink(const char* url);

// Fetches the archive link url (of at most 16 MiB) and reads its entries in stored order
// (at most 1000, directories included, 64 MiB unpacked in all). Each member whose file name
// ends in ".mid", ".midi", ".kar" or ".rmi", whose key#<name> the collection does not hold
// and whose bytes are a whole MIDI body (of at most 16 MiB) is saved as NNNN_<name>,
// catalogued as key#<name> under the title "<title> / <name>" (title and name in UTF-8),
// each once. The status line says what became of the archive and of each such
// member, named url#<name>. Each redirect's hop is fetched only when mayFollow allows it.
// url is requested and shown; key, its key without session ids, is catalogued.
// Each member comes into the temporary file of song slot slot (SongTemporaryPath). The
// reading ends early at a member the working directory could not take, or when a stop
// ended the GET or stopped tells of one before the next entry.
SongsRead DownloadArchive(const char* url, const char* key, const char* title,
                          HopCheck mayFollow, int slot, bool (*stopped)());
