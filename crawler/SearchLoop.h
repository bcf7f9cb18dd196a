// The search thread: one page per pass until stopped or the stock list runs dry.
#pragma once

#include <atomic>

// 1 while a search is wanted.
extern std::atomic<int> g_searching;

// 1 once a search has started since the program started or its lists were emptied: the
// lists are then the search's, to be kept in the search file at quitting.
extern std::atomic<int> g_searchHasRun;

// Asks the search to stop: g_searching goes to 0 and the transfer in hand, a page or a
// download, ends at once as a failed one. Until the next start no GET is made.
void RequestSearchStop();

// Pages between two saves of the lists into the search file while a search runs.
constexpr int PagesBetweenSaves = 100;

// Body of the search thread; the parameter is ignored. Returns 0. Each start begins a new
// run: the bodies of pages read before (PageBodies.h) and the query variants offered
// (QueryVariants.h) are forgotten. The lists are saved in
// the search file (SearchFile.h) every PagesBetweenSaves pages, and when the search ends,
// before its last status.
unsigned int SearchThreadProc(void* parameter);

// Sets g_searching to 1, lets GETs run again and starts the search thread. A thread still
// finishing its pass after a stop request is waited for first (through the window, which
// keeps serving it), so at most one search thread ever runs.
void StartSearchThread();

// 1 while a search thread exists (running or finishing its pass).
int SearchThreadAlive();

// Holds the caller, serving the window, until the search thread has ended.
void WaitForSearchThread();
