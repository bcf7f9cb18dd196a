// SPDX-License-Identifier: GPL-3.0-or-later
// The search kept from one run to the next: the stock list (URLs, scores, order), the
// visited list and the visited set in .tunehound-search in the working directory, replaced
// whole at each save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


extern const char SearchFileName[];   // ".tunehound-search"

struct SearchSnapshot {
    struct Stock {
        std::string url;
        signed char score;
        std::string title = std::string();   // its link's, UTF-8; "" for none
    };
    std::vector<Stock> stock;
    std::vector<std::string> visited;
    std::vector<uint64_t> visitedHashes;   // the visited set's
};

// The most visited-set hashes a file holds; a larger set is saved in part.
constexpr std::size_t MostSavedVisitedHashes = 2000000;

// The file's bytes: a header line "tunehound-search 1 LENGTH SHA256" giving the length
// and the SHA-256 digest (hex) of the records after it, one "s SCORE LENGTH URL" line for
// each stock entry in order, each followed by a "t 0 LENGTH TITLE" line when the entry has a
// link title (UTF-8; a file may have none of these lines),
// then one "v LENGTH URL" line for each visited one, then one
// "h HASH" line (16 lower-case hex digits) for each hash of the visited set. Lengths are in
// bytes, so a URL may hold any byte but NUL.
std::string SearchFileBytes(const SearchSnapshot& snapshot);

// true when bytes are exactly such a file, with no list longer than the crawl lists'
// ListCap, no URL or title longer than 255 bytes and at most MostSavedVisitedHashes hashes; snapshot
// then holds its lists. Older builds wrote a title in its page's bytes, after the number of
// its PageCharset: such a title is converted into UTF-8 as it is read (TitleInUtf8).
bool ParseSearchFile(const char* bytes, std::size_t length, SearchSnapshot* snapshot);

// Writes the stock and visited lists and the visited set as they are now into the file,
// atomically (a temporary file renamed over it). 0 when written, else the errno of the step
// that failed.
int SaveSearch();

enum SearchRestore { NoSearchFile, SearchRestored, SearchFileDamaged };

// Replaces the stock and visited lists and the visited set with the file's (the set also
// holding the visited list's URLs) and shows the stock list. A file
// that is damaged, foreign or unreadable changes nothing and says so on the status line;
// a missing one changes nothing and says nothing.
SearchRestore RestoreSearch();

void RemoveSearchFile();
