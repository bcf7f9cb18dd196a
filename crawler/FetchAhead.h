// SPDX-License-Identifier: GPL-3.0-or-later
// Pages fetched before the search takes them: whenever a GET ends, and once a pass after
// the lists are refreshed, the next heads of the stock list are fetched on the connections
// the limits leave free, each origin's robots.txt before anything else of it, and held
// (HeldFetches.h) until taken.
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

// For the search's run, from its start to its end: fetching ahead at every GET's end
// begins, and at the end stops, every held fetch dropped.
void StartFetchingAhead();
void StopFetchingAhead();

// From the head of the stock list down (its first MostHeldFetches entries: the list as
// last sorted, then the entries offered since), GETs the entries not held nor being taken that robots.txt
// allows (an origin not asked yet gets its robots.txt fetched instead), while the HTTP
// client has room for them (RoomForGet) and fewer than MostHeldFetches fetches are held,
// or one held is of no entry among those heads: the oldest of those is dropped.
void FetchAhead();
