// SPDX-License-Identifier: GPL-3.0-or-later
// The responses of GETs made before their turn, kept in memory by key until taken: at most
// MostHeldFetches of them, the oldest dropped first.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "fetch/AheadGet.h"

// The most responses held at once.
constexpr int MostHeldFetches = 16;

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

// Starts the GET of key into a response of capacity bytes and holds it; one held beyond
// MostHeldFetches drops the oldest.
void Hold(HeldFetch::Kind kind, const std::string& key, std::size_t capacity);
// Whether a fetch of key is held.
bool IsHeld(const std::string& key, HeldFetch::Kind kind);
// How many fetches are held.
std::size_t HeldCount();

// The held fetch of key, taken out of the cache; null when there is none.
std::unique_ptr<HeldFetch> TakeHeldFetch(const char* key, HeldFetch::Kind kind);

// Drops every held fetch, ending the GETs that still run (at the end of a search, and
// when the lists are emptied).
void DropHeldFetches();
