// SPDX-License-Identifier: GPL-3.0-or-later
// DownloadList.txt read at start: the songs it catalogues whose files exist come back as
// the found list, and new numbers continue after the highest it holds.
#pragma once

#include "collect/CatalogueLine.h"   // CatalogueFileName

// Replaces the found list, the numbering (NumberedSave.h) and the memory of saved songs
// (SavedSongs.h) with what the catalogue holds. Each line that parses (CatalogueLine.h)
// and whose saved file exists becomes a found entry, in file order; new numbers continue
// after the highest number of every line that parses. Any bytes are read, in pieces; a
// missing catalogue is an empty one.
void ReadCatalogue();

// Shows the found list in the window: a line for each entry and, when there is any, the
// count.
void ShowFoundList();
