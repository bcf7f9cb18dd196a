// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the fetched page's links and does what each link asks for.
#pragma once

#include "collect/StorageFault.h"

// Every link of PageBuffer, resolved against PageUrl (CurrentRequest when the fetch gave
// none), or against the page's base href after it: MIDI links (by their keys, UrlKey.h)
// requested as written, and catalogued and met once a run by their keys; links to pages
// offered to the stock list, also after a stop; an HTML page a MIDI link answers with (a
// 2xx text/html answer that is no MIDI body) read at once as a page, once a run, its links
// titled by the MIDI link's title; then SortStock and CheckHeap. Reads
// BaseDirectory as the search loop set it for the page, and sets it anew from a base href.
// The page is read up to a stop or a song the working directory could not take; each of its
// songs and archives not judged then is no longer met, so that the page can be read again,
// and each page read as an answer then not read whole is no longer visited.
SongsRead ProcessPage();
void CheckHeap();
