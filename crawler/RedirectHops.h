// SPDX-License-Identifier: GPL-3.0-or-later
// The search's check of each redirect's hop before it is requested: what the run has read
// is not fetched again, and the hop's robots.txt has its say.
#pragma once

#include <string>
#include <vector>

#include "fetch/RedirectChain.h"

// A HopCheck. AlreadyRead for a hop whose key is a page visited in the run or a MIDI link
// met in the run or catalogued, unless it is the key of a URL the chain requested before (a
// redirect back to the requested URL, as a cookie check makes, is followed); else Excluded
// when robots.txt excludes the hop; else Follow. Asked on the search thread only.
HopVerdict CheckSearchHop(const char* url, const std::vector<std::string>& requested);
