// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the engine: the working directory, the lists and the workers.
#include "app/Lifecycle.h"

#include <csignal>

#include "collect/Catalogue.h"
#include "collect/LeftoverFiles.h"
#include "collect/SavedNames.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchFile.h"
#include "crawler/SearchLoop.h"
#include "playback/PlayLoop.h"
#include "platform/HttpClient.h"
#include "platform/TimerService.h"
#include "textutil/ShowError.h"

namespace {

// The transfer in progress is aborted so that the pass ends at once instead of waiting
// on the network.
void EndSearch()
{
    g_searching.store(0);
    AbortTransfers();
    WaitForSearchThread();
}

}  // namespace

void IgnoreFileSizeSignal()
{
    signal(SIGXFSZ, SIG_IGN);
}

void StartUpProgram()
{
    CaptureWorkingDirectory();
    RemoveLeftoverFiles();
    ResetCrawlLists();
    g_searchHasRun.store(0);
}

void RestoreCollection()
{
    ReadCatalogue();
    ShowFoundList();
}

void EndWorkers()
{
    EndSearch();
    StopPlayback();
    StopTimerService();
}

void ShutdownCleanup()
{
    if (g_searchHasRun.load() == 1 && SaveSearch() != 0 && g_searchStorageFault.load() == 0)
        ShowError(103);
    ResetCrawlLists();
}
