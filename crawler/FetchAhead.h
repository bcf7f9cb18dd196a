// SPDX-License-Identifier: GPL-3.0-or-later
// Pages fetched before the search takes them: while it reads a page and downloads its
// songs, the next heads of the stock list are fetched on other connections, each origin's
// robots.txt before anything else of it, and kept in memory until taken.
#pragma once

#include <memory>
#include <string>

#include "fetch/AheadGet.h"

// The GETs a search runs at once, and the most responses it holds.
constexpr int FewestConnections = 1;
constexpr int MostConnections = 16;
constexpr int DefaultConnections = 8;
constexpr int MostHeldFetches = 16;

// connections (FewestConnections to MostConnections) for the searches started from now on;
// with 1 nothing is fetched ahead.
void SetSearchConnections(int connections);
// At a search's start: the chosen connections become the search's, and the HTTP client's.
void TakeSearchConnections();
// The search's connections.
int SearchConnections();

// A GET made ahead, keyed by the stock entry's text (or the robots.txt URL), and what it
// has brought.
struct HeldFetch {
    enum Kind { Page, RobotsTxt };

    HeldFetch(Kind kind, const std::string& key, std::size_t capacity)
        : kind(kind), key(key), body(capacity), get(key.c_str(), body)
    {
    }

    // Finishes the GET without status texts and hands its response on to receiver.
    HttpOutcome HandOn(HttpReceiver& receiver, HopCheck mayFollow);

    const Kind kind;
    const std::string key;
    HeldResponse body;
    AheadGet get;
};

// Made once a pass, after the lists are refreshed: from the head of the stock list down
// (its first MostHeldFetches entries), GETs the entries not held yet that robots.txt
// allows (an origin not asked yet gets its robots.txt fetched instead), while fewer than
// SearchConnections() GETs run in all and fewer than MostHeldFetches fetches are held,
// within min(2, SearchConnections()) GETs to one origin. A fetch held beyond
// MostHeldFetches (its URL having moved down the list) drops the oldest.
void FetchAhead();

// The held fetch of key, taken out of the cache; null when there is none.
std::unique_ptr<HeldFetch> TakeHeldFetch(const char* key, HeldFetch::Kind kind);

// Drops every held fetch, ending the GETs that still run (at the end of a search, and
// when the lists are emptied).
void DropHeldFetches();
