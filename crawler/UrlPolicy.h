// SPDX-License-Identifier: GPL-3.0-or-later
// Which URLs may enter the stock list, the priority each one carries, and the visiting order.
#pragma once

// Appends the page key of link (PageKey, UrlKey.h), a resolved link, with its score, and
// link as its request, when the key is admissible, not a trap URL, and not one more variant
// of a path the search has offered too many of (QueryVariants.h); the trap guard, the
// variants and the score see a capture's original URL. title is the link's title (UTF-8;
// null or "" for none).
void AddStock(const char* link, const char* title = nullptr);

// AddStock for a caller that has link's key at hand already.
void AddStockByKey(const char* link, const char* key, const char* title);

int IsAdmissible(const char* url);
int NotMediaFile(const char* url);
int NotJavaScript(const char* url);

// 0 to 5; reads BaseDirectory.
int ScoreUrl(const char* url);

// Reorders the stock list into score groups 4-5, 3, 2, 1, 0, keeping order within each.
void SortStock();

// The Add URL command's test and append, as one step under the list lock: with
// checkAdmission set the page key of the text's normal form (PageKey) is what is tested with
// IsAdmissible and stored, with the normal form to request, and a text without one is
// refused; without it the text is stored as typed, cut
// to 255 characters. A full stock list refuses either. The entry gets no score of its own
// (its slot's score byte stays). 1 when appended.
int AddTypedUrl(const char* text, int checkAdmission);
