// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the fetched page's links and does what each link asks for.
#pragma once

// Every link of PageBuffer, resolved against PageUrl (CurrentRequest when the fetch gave
// none), or against the page's base href after it: MIDI links (by their keys, UrlKey.h)
// requested as written, and catalogued and met once a run by their keys; links to pages
// offered to the stock list; then SortStock and CheckHeap. Reads BaseDirectory as the
// search loop set it for the page, and sets it anew from a base href. 0 when every link was
// read; the errno of a song the working directory could not take (SongSave), whose link
// is then no longer met, when the page was read up to that song only.
int ProcessPage();
void CheckHeap();
