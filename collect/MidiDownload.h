// Downloading a MIDI link into the working directory and cataloguing it.
#pragma once

#include "fetch/RedirectChain.h"

// Fetches a MIDI link that the collection does not hold yet and saves its body under the
// first free numbered name (StoreDownload), as a new song of the collection. 1 when saved,
// under *number. Nothing is saved of a response that is not 2xx, of a body that is not a
// whole Standard MIDI File of at most 16 MiB, or of bytes the collection holds already; the
// status line or a box says which (after the GET's own texts).
// url is requested, and shown in the status line; key, the link without its session ids,
// is what the collection holds, is tested for a MIDI link and names the saved file. Each
// redirect's hop is fetched only when mayFollow allows it.
int DownloadMidi(const char* url, const char* key, int* number, HopCheck mayFollow);
int IsMidiLink(const char* url);
void AppendDownloadList(int number, const char* title, const char* url);
