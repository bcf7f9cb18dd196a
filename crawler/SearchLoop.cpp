// SPDX-License-Identifier: GPL-3.0-or-later
// The search thread and its passes, and the one-thread-at-most rule for starting it.
#include "crawler/SearchLoop.h"

#include <mutex>
#include <thread>

#include "collect/StorageFault.h"
#include "crawler/CrawlLists.h"
#include "crawler/FetchAhead.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageBodies.h"
#include "crawler/PageFetch.h"
#include "crawler/urls/QueryVariants.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/SearchFile.h"
#include "crawler/urls/UrlKey.h"
#include "crawler/urls/UrlResolve.h"
#include "platform/HttpClient.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"

std::atomic<int> g_searchHasRun{0};
std::atomic<int> g_searchStorageFault{0};

namespace {

// Set by a stop request, so the final status tells a stopped search from a finished one.
std::atomic<int> stopRequested{0};

constexpr int ThreadPollMilliseconds = 10;

// The std::thread object is touched only by the starting and waiting threads, under
// threadLock; searchThreadAlive is what the thread itself clears when it is done.
std::mutex threadLock;
std::thread searchThread;
std::atomic<int> searchThreadAlive{0};

// The URL a page came from after redirects is visited too, by its key; links resolve
// against it as written. true when that visit is new.
bool NoteFinalUrl()
{
    char finalUrl[TextBufferSize];
    char finalKey[TextBufferSize];
    bool visited = false;
    if (PageUrl[0] && NormaliseUrl(PageUrl, finalUrl)) {
        PageKey(finalUrl, finalKey);
        visited = NotVisited(finalKey) != 0;
        if (visited)
            AppendVisited(finalKey);
    }
    ComputeBaseDirectory(PageUrl[0] ? PageUrl : CurrentRequest);
    return visited;
}

// A page whose fetch a stop ended was not processed; one whose songs a stop came before,
// or with a song the directory could not take, was not processed whole: each waits in the
// stock list again, out of the visited list with the URL it led to, so that the next search
// reads it again. A page robots.txt excludes counts as visited without a request. A page
// whose body is one read before in the run offers no links and downloads nothing. A song
// answer the directory could not take counts as such a song. 0, or the storage fault's errno.
int RunOnePass()
{
    TakeNextUrl();
    AddVisited();
    int storageError = 0;
    if (RobotsAllow(CurrentRequest)) {
        const HttpOutcome outcome = FetchPage(CurrentRequest, CurrentTitle);
        if (outcome == HttpStopped) {
            ReturnCurrentUrl();
        } else {
            const bool ledElsewhere = NoteFinalUrl();
            SongsRead read;
            read.storageError = PageSongStorageError;
            if (read.storageError == 0 && (ResponseBegan(outcome) == 0 || PageBodyIsNew()))
                read = ProcessPage();
            if (!read.Whole()) {
                if (ledElsewhere)
                    ForgetLastVisit();
                ReturnCurrentUrl();
            }
            storageError = read.storageError;
        }
    }
    RefreshLists();
    if (storageError == 0)
        FetchAhead();
    return storageError;
}

// Saves the lists; 0, or the errno of a failure the working directory caused. Another
// failure is error 103, and the search goes on.
int SaveSearchDuringSearch()
{
    const int error = SaveSearch();
    if (error == 0 || IsStorageFault(error))
        return error;
    ShowError(103);
    return 0;
}

void JoinEndedThread()
{
    std::lock_guard<std::mutex> guard(threadLock);
    if (searchThread.joinable())
        searchThread.join();
}

}  // namespace

unsigned int SearchThreadProc(void*)
{
    RetryRobotsServerErrors();
    ForgetPageBodies();
    ForgetQueryVariants();
    StartFetchingAhead();
    int stock = StockCount.load();
    int pagesSinceSave = 0;
    int storageError = 0;
    while (stock > 0 && g_searching.load() == 1 && storageError == 0) {
        storageError = RunOnePass();
        if (storageError == 0 && ++pagesSinceSave == PagesBetweenSaves) {
            storageError = SaveSearchDuringSearch();
            pagesSinceSave = 0;
        }
        stock = StockCount.load();
    }
    StopFetchingAhead();
    if (storageError != 0) {
        g_searching.store(0);
        InterruptTransfers();
        SaveSearch();   // the one box below says why, should this fail too
    } else {
        storageError = SaveSearchDuringSearch();
    }
    g_searchStorageFault.store(storageError);
    const bool stopped = stopRequested.load() != 0 || stock != 0 || storageError != 0;
    const char* status = stopped ? "停止しました。" : "URLを全て処理しました。";
    if (storageError == 0) {
        ActiveWindow().SetText(IDC_STATUS, status);
        g_searching.store(0);
    } else {
        g_searching.store(0);
        ActiveWindow().ShowStatusAndMessage(status, StorageFaultText(storageError));
    }
    return 0;
}

int WorkingDirectoryTakesFiles()
{
    const int error = ProbeWorkingDirectory();
    if (error != 0)
        ActiveWindow().ShowMessage(StorageFaultText(error));
    return error == 0 ? 1 : 0;
}

void RequestSearchStop()
{
    stopRequested.store(1);
    g_searching.store(0);
    InterruptTransfers();
}

void StartSearchThread()
{
    WaitForSearchThread();
    std::lock_guard<std::mutex> guard(threadLock);
    // A window serving events while we waited may have run another start meanwhile.
    if (searchThread.joinable())
        return;
    ResumeTransfers();
    ForgetCookies();
    TakeSearchConnections();
    stopRequested.store(0);
    g_searchStorageFault.store(0);
    g_searching.store(1);
    g_searchHasRun.store(1);
    searchThreadAlive.store(1);
    searchThread = std::thread([] {
        SearchThreadProc(nullptr);
        searchThreadAlive.store(0);
    });
}

int SearchThreadAlive()
{
    return searchThreadAlive.load();
}

void WaitForSearchThread()
{
    ActiveWindow().WaitUntil([] { return SearchThreadAlive() == 0; }, ThreadPollMilliseconds);
    JoinEndedThread();
}
