// SPDX-License-Identifier: GPL-3.0-or-later
// What a web archive writes into the pages it serves: its toolbar (links into the archive's
// own calendars, search and login), its script include before the page's own bytes. None
// of it is the archived page's, and none of it is read for links, titles or the charset.
#pragma once

#include <cstddef>

// Cuts out of page[0, length), in place, the archive's blocks, their markers included and
// matched byte for byte: from the page's start to the first
// "<!-- End Wayback Rewrite JS Include -->", and each "<!-- BEGIN WAYBACK TOOLBAR INSERT -->"
// to the next "<!-- END WAYBACK TOOLBAR INSERT -->" and "<!-- WB Insert -->" to the next
// "<!-- End WB Insert -->"; a begin marker without its end cuts nothing. Gives the length
// left; the bytes after it up to length are zero.
std::size_t CutArchiveInserts(char* page, std::size_t length);
