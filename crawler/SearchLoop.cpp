// The search thread and its passes, and the one-thread-at-most rule for starting it.
#include "crawler/SearchLoop.h"

#include <mutex>
#include <thread>

#include "crawler/CrawlLists.h"
#include "crawler/LinkExtract.h"
#include "crawler/PageBodies.h"
#include "crawler/PageFetch.h"
#include "crawler/QueryVariants.h"
#include "crawler/RobotsCheck.h"
#include "crawler/SearchFile.h"
#include "crawler/UrlKey.h"
#include "crawler/UrlResolve.h"
#include "platform/HttpClient.h"
#include "platform/Window.h"
#include "textutil/TextScan.h"

std::atomic<int> g_searching{0};
std::atomic<int> g_searchHasRun{0};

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
// against it as written.
void NoteFinalUrl()
{
    char finalUrl[TextBufferSize];
    char finalKey[TextBufferSize];
    if (PageUrl[0] && NormaliseUrl(PageUrl, finalUrl)) {
        UrlKey(finalUrl, finalKey);
        if (NotVisited(finalKey))
            AppendVisited(finalKey);
    }
    ComputeBaseDirectory(PageUrl[0] ? PageUrl : CurrentRequest);
}

// The body as read, without the NUL that ends a full buffer.
bool PageBodyIsNew()
{
    const unsigned int length = PageLength < PageBufferSize ? PageLength : PageBufferSize - 1;
    return MeetPageBody(PageBuffer, length);
}

// A page whose fetch a stop ended was not processed: it waits in the stock list again. A
// page robots.txt excludes counts as visited without a request. A page whose body is one
// read before in the run offers no links and downloads nothing.
void RunOnePass()
{
    TakeNextUrl();
    AddVisited();
    if (RobotsAllow(CurrentRequest)) {
        const HttpOutcome outcome = FetchPage(CurrentRequest);
        if (outcome == HttpStopped) {
            ReturnCurrentUrl();
        } else {
            NoteFinalUrl();
            if (ResponseBegan(outcome) == 0 || PageBodyIsNew())
                ProcessPage();
        }
    }
    RefreshLists();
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
    int stock = StockCount.load();
    int pagesSinceSave = 0;
    while (stock > 0 && g_searching.load() == 1) {
        RunOnePass();
        if (++pagesSinceSave == PagesBetweenSaves) {
            SaveSearch();
            pagesSinceSave = 0;
        }
        stock = StockCount.load();
    }
    SaveSearch();
    const bool stopped = stopRequested.load() != 0 || stock != 0;
    ActiveWindow().SetText(IDC_STATUS, stopped ? "停止しました。" : "URLを全て処理しました。");
    g_searching.store(0);
    return 0;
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
    stopRequested.store(0);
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
