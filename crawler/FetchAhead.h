// SPDX-License-Identifier: GPL-3.0-or-later
// Pages fetched before the search takes them: while it reads a page and downloads its
// songs, the next heads of the stock list are fetched on other connections, each origin's
// robots.txt before anything else of it, and held (HeldFetches.h) until taken.
#pragma once

// The GETs a search runs at once.
constexpr int FewestConnections = 1;
constexpr int MostConnections = 16;
constexpr int DefaultConnections = 8;

// connections (FewestConnections to MostConnections) for the searches started from now on;
// with 1 nothing is fetched ahead.
void SetSearchConnections(int connections);
// At a search's start: the chosen connections become the search's, and the HTTP client's.
void TakeSearchConnections();
// The search's connections.
int SearchConnections();

// Made once a pass, after the lists are refreshed: from the head of the stock list down
// (its first MostHeldFetches entries), GETs the entries not held yet that robots.txt
// allows (an origin not asked yet gets its robots.txt fetched instead), while fewer than
// SearchConnections() GETs run in all and fewer than MostHeldFetches fetches are held,
// within min(2, SearchConnections()) GETs to one origin. A fetch held beyond
// MostHeldFetches (its URL having moved down the list) drops the oldest.
void FetchAhead();
