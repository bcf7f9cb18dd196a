// SPDX-License-Identifier: GPL-3.0-or-later
// Fetching the page of a search pass into PageBuffer.
#pragma once

#include <atomic>

#include "collect/SongOrPage.h"
#include "fetch/HttpGet.h"
#include "textutil/PageCharset.h"

// Text of the page last fetched; its last byte is always 0. A capture in a web archive's is
// shown as it came, then holds the page without the archive's own blocks (ArchiveInserts.h).
extern char PageBuffer[PageBufferSize];
// Bytes the last fetch delivered into PageBuffer, a capture's without the archive's blocks;
// 0 before the first and after a failed one.
extern unsigned int PageLength;
// The URL the last page came from, redirects followed, its Content-Type and its Refresh
// header; empty after a failed fetch, and each also when it does not fit.
extern char PageUrl[256];
extern char PageContentType[256];
extern char PageRefresh[1024];

// The page GETs whose response began, song answers included, since the program started.
extern std::atomic<int> PagesAnswered;

// The errno of a song answer (SongAnswer.h) of the last fetch that the working directory
// could not take; 0 otherwise.
extern int PageSongStorageError;

// Fetches url into PageBuffer and shows its text; gives how the GET went. Each redirect's
// hop is asked of its robots.txt before it is requested. linkTitle (UTF-8; "" for none)
// titles the song url may answer with.
HttpOutcome FetchPage(const char* url, const char* linkTitle = "");

// Takes answer, a page that came without a fetch of its own (SongOrPage.h), into PageBuffer,
// PageLength, PageUrl, PageContentType and PageRefresh as FetchPage would have taken it, and shows its
// text.
void TakePageAnswer(const PageAnswer& answer);

// The body of the page last taken, as read, is none read before in the run (MeetPageBody,
// with the path of PageUrl, else of CurrentRequest).
bool PageBodyIsNew();
