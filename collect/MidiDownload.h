// SPDX-License-Identifier: GPL-3.0-or-later
// Downloading a MIDI link into the working directory and cataloguing it.
#pragma once

#include "collect/StorageFault.h"
#include "fetch/RedirectChain.h"
#include "platform/HttpClient.h"

class MidiBodyFile;

// Fetches a MIDI link that the collection does not hold yet and keeps its body as a new
// song of the collection, catalogued under title (KeepSong). Saved: under *number, and in
// the found list. Nothing is saved of a response that is not 2xx, of a body that is not a
// whole Standard MIDI File of at most 16 MiB, of bytes the collection holds already, or
// under a key longer than a catalogue line's URL may be; the status line or a box says which (after the GET's own texts). A temporary file the
// working directory cannot take is StorageFailed, shown by the search as it stops.
// url is requested, and shown in the status line; key, the link without its session ids,
// is what the collection holds and catalogues, is tested for a MIDI link and names the
// saved file. Each redirect's hop is fetched only when mayFollow allows it.
SongSave DownloadMidi(const char* url, const char* key, const char* title, int* number,
                      HopCheck mayFollow);

// 1 for a MIDI link (by its key) the collection does not hold yet: the links DownloadMidi
// fetches.
int IsWantedSong(const char* key);
// The temporary file of the download in slot (0 and up) of a page's songs into path
// (PathBufferSize bytes): ".tunehound-<PID>-<slot>.part" in the working directory.
// Gives path.
const char* SongTemporaryPath(int slot, char* path);

// A MIDI link as DownloadMidi takes it.
struct SongLink {
    const char* url;
    const char* key;
    const char* title;
};
// After the GET of song.url into body (streaming into temporaryPath) ended with outcome,
// for failure's cause when it failed: keeps the body as DownloadMidi does, with the same
// texts and result.
SongSave JudgeDownload(const SongLink& song, HttpOutcome outcome, const HttpFailure& failure, MidiBodyFile& body,
                       const char* temporaryPath, int* number);
int IsMidiLink(const char* url);
// ".mid", ".midi", ".kar" or ".rmi" ends text[0, length), in any letter case.
bool EndsWithMidiFileType(const char* text, int length);
// A saved song's line in the window's found list, its title (UTF-8), and the list's count.
void ShowNewSong(const char* title);
