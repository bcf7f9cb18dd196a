// SPDX-License-Identifier: GPL-3.0-or-later
// How many variants of one scheme, host, port and path, told apart by their query alone, the
// search has offered the stock list since it started, counted per query parameter: a
// calendar's months or a list's page numbers end after MostParameterValues values, while the
// sort orders of one list each have their pages. Used by the search thread only.
#pragma once

// Values of one parameter name, and query strings in all, at one scheme, host, port and path.
constexpr int MostParameterValues = 100;
constexpr int MostQueryStrings = 1000;

// true, counting url (a key), unless it would bring a parameter name of its query past
// MostParameterValues distinct values, or its query strings past MostQueryStrings, at its
// scheme, host, port and path since ForgetQueryVariants. The query's pieces are split at
// "&" (an empty piece is none), each a name before its first "=" and the value after it (a
// piece without "=" is a name whose value is none), compared byte for byte. A URL without
// a query is not counted.
bool TakeQueryVariant(const char* url);

// Made at each search start.
void ForgetQueryVariants();
