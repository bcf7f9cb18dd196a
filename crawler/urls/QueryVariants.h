// SPDX-License-Identifier: GPL-3.0-or-later
// How many URLs of one scheme, host, port and path, told apart by their query alone, the
// search has offered the stock list since it started: a calendar, a sort order or a page
// number then ends after MostQueryVariants of them. Used by the search thread only.
#pragma once

constexpr int MostQueryVariants = 100;

// true, counting url, when fewer than MostQueryVariants URLs with its scheme, host, port
// and path (url without its query, a normal form) were counted since ForgetQueryVariants.
bool TakeQueryVariant(const char* url);

// Made at each search start.
void ForgetQueryVariants();
