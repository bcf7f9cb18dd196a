// SPDX-License-Identifier: GPL-3.0-or-later
// The search thread: one page per pass until stopped or the stock list runs dry.
#pragma once

#include <atomic>

#include "crawler/Searching.h"

// 1 once a search has started since the program started or its lists were emptied: the
// lists are then the search's, to be kept in the search file at quitting.
extern std::atomic<int> g_searchHasRun;

// The errno of the storage fault (StorageFault.h) that stopped the last search; 0 when none
// did. Set before the search thread ends.
extern std::atomic<int> g_searchStorageFault;

// Asks the search to stop: g_searching goes to 0 and the transfer in hand, a page or a
// download, ends at once as a failed one. Until the next start no GET is made.
void RequestSearchStop();

// Pages between two saves of the lists into the search file while a search runs.
constexpr int PagesBetweenSaves = 100;

// Body of the search thread; the parameter is ignored. Returns 0. Each start begins a new
// run: the bodies of pages read before (PageBodies.h) and the query variants offered
// (QueryVariants.h) are forgotten. The lists are saved in
// the search file (SearchFile.h) every PagesBetweenSaves pages, and when the search ends,
// before its last status. A song, or a save of the lists, that the working directory
// cannot take stops the search: its page goes back to the head of the stock list and out
// of the visited list, the transfers are ended, the lists saved, "停止しました。" shown, and
// then one box says why (StorageFaultText). Any other failed save of the lists is error 103.
unsigned int SearchThreadProc(void* parameter);

// Shows StorageFaultText(error) unless the working directory can take a file, checked
// before anything is fetched (ProbeWorkingDirectory); 1 when it can.
int WorkingDirectoryTakesFiles();

// Sets g_searching to 1, lets GETs run again with an empty cookie jar (each run has its own,
// a start after a stop and a resumed search too) and starts the search thread. A thread still
// finishing its pass after a stop request is waited for first (through the window, which
// keeps serving it), so at most one search thread ever runs.
void StartSearchThread();

// 1 while a search thread exists (running or finishing its pass).
int SearchThreadAlive();

// Holds the caller, serving the window, until the search thread has ended.
void WaitForSearchThread();
