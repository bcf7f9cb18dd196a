// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client over libcurl's multi interface: one thread of its own owns the multi
// handle and drives every transfer in one loop, so that connections, resolved names and
// TLS sessions outlive a GET and several GETs run side by side within the pool's limits.
#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/CurlReach.h"
#include "platform/HostNames.h"
#include "platform/CurlTransfer.h"

struct HttpTransfer {
    std::shared_ptr<GetEnd> end;
};

namespace {

constexpr int IdlePollMilliseconds = 1000;
// Waking a sleeping thread costs tens of microseconds on a loaded machine, as much as a
// whole GET to a near server. The two hand-offs of a GET (the caller's start to this
// thread, its end back) so look out this long before they sleep: the caller for its GET's
// end, this thread, after a GET has ended, for the next start its caller mostly makes at once.
constexpr auto LookOutBeforeSleep = std::chrono::microseconds(200);

std::atomic<int> abortRequested{0};
std::atomic<int> interruptRequested{0};
// Raised by each interrupt: a GET started before it ends even when the interrupt was
// lifted before the client's thread came round to it.
std::atomic<unsigned> interruptCount{0};

bool EndRequested()
{
    return abortRequested.load() != 0 || interruptRequested.load() != 0;
}

bool CurlInitialised()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

bool AllSet(std::initializer_list<CURLcode> results)
{
    return std::all_of(results.begin(), results.end(), [](CURLcode result) { return result == CURLE_OK; });
}

// The settings every GET shares, its cookie jar among them; the callbacks are set per
// transfer.
CURL* NewEasyHandle(CURLSH* share)
{
    CURL* easy = curl_easy_init();
    if (easy &&
        AllSet({
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tunehound/" TUNEHOUND_VERSION),
            curl_easy_setopt(easy, CURLOPT_SHARE, share),
            // The cookie engine on, reading no file; no jar file is ever named to write.
            curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""),
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"),
            // Every encoding libcurl can decode; the callbacks see the decoded body.
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""),
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
            // A transfer ended during a name lookup leaves the lookup's thread to finish on
            // its own instead of waiting for it.
            curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L),
        }))
        return easy;
    if (easy)
        curl_easy_cleanup(easy);
    return nullptr;
}

// "scheme://host:port" of an encoded URL, or "" when it has none.
std::string OriginOf(CURLU* parsed)
{
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    std::string origin;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = std::string(scheme) + "://" + host + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return origin;
}

// A host in another script (a URL typed and taken as it is) in its A-label form, so that
// libcurl, whose own conversion follows the locale, gets none to convert. False when it
// cannot be converted; a URL without a host is left for libcurl to refuse.
bool TakeAsciiHost(CURLU* parsed)
{
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return true;
    const std::string written = host;
    curl_free(host);
    if (std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    std::string ascii;
    return HostToAscii(written.data(), static_cast<int>(written.size()), &ascii) &&
           curl_url_set(parsed, CURLUPART_HOST, ascii.c_str(), 0) == CURLUE_OK;
}

// Spaces and bytes above 0x7E are percent-encoded, a host in another script converted.
// False for a URL without a scheme, or with a host that does not convert.
bool EncodeUrl(const char* url, std::string* encoded, std::string* origin)
{
    CURLU* parsed = curl_url();
    char* text = nullptr;
    const bool ok = parsed &&
                    curl_url_set(parsed, CURLUPART_URL, url, CURLU_ALLOW_SPACE | CURLU_URLENCODE) == CURLUE_OK &&
                    TakeAsciiHost(parsed) && curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK;
    if (ok) {
        *encoded = text;
        *origin = OriginOf(parsed);
    }
    curl_free(text);
    curl_url_cleanup(parsed);
    return ok;
}

class TransferEngine {
public:
    TransferEngine();
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    bool Ready() const { return multi_ != nullptr; }
    void Submit(std::unique_ptr<CurlTransfer> transfer);
    void Wake();
    int InFlight(const std::string* origin);
    unsigned Ended();
    void WaitForEnded(unsigned ended, int milliseconds);
    void TrustCertificates(const char* pem);
    void UseProxy(ProxyChoice choice, const char* hostPort);
    void LimitConnections(int connections);
    void ForgetCookies();

private:
    void Run();
    void ApplyConnectionLimit();
    void EmptyCookieJarIfWanted();
    void AddSubmitted();
    void EndFinished();
    void EndOnRequest();
    void End(CurlTransfer* transfer, CURLcode result);
    int PollWait() const;
    CURL* TakeEasyHandle();

    CURLM* multi_ = nullptr;
    // The cookie jar of every transfer. Only this thread uses the handles that share it, so
    // it needs no locks.
    CURLSH* share_ = nullptr;
    TrustStore builtInTrust_;
    std::vector<CURL*> idleHandles_;
    std::vector<std::unique_ptr<CurlTransfer>> running_;
    std::chrono::steady_clock::time_point lastEnd_;
    bool quit_ = false;

    std::mutex lock_;   // guards what follows
    std::vector<std::unique_ptr<CurlTransfer>> submitted_;
    std::unordered_map<std::string, int> inFlightByOrigin_;
    int inFlight_ = 0;
    unsigned ended_ = 0;
    std::condition_variable endedChanged_;
    CurlReach reach_;
    int connections_ = 1;
    bool connectionsChanged_ = true;
    bool cookiesForgetWanted_ = false;
    bool quitWanted_ = false;

    std::thread thread_;
};

TransferEngine::TransferEngine()
{
    if (!CurlInitialised() || !(share_ = curl_share_init()) ||
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
        !(multi_ = curl_multi_init()))
        return;
    builtInTrust_ = BuiltInTrustStore();
    thread_ = std::thread([this] {
        // Named apart from the program's own threads, as the libraries name theirs.
        pthread_setname_np(pthread_self(), "http-client");
        Run();
    });
}

TransferEngine::~TransferEngine()
{
    if (!multi_) {
        if (share_)
            curl_share_cleanup(share_);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        quitWanted_ = true;
    }
    Wake();
    thread_.join();
    for (CURL* easy : idleHandles_)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
}

void TransferEngine::Wake()
{
    curl_multi_wakeup(multi_);
}

void TransferEngine::Submit(std::unique_ptr<CurlTransfer> transfer)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++inFlight_;
        ++inFlightByOrigin_[transfer->origin];
        submitted_.push_back(std::move(transfer));
    }
    Wake();
}

int TransferEngine::InFlight(const std::string* origin)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!origin)
        return inFlight_;
    auto found = inFlightByOrigin_.find(*origin);
    return found == inFlightByOrigin_.end() ? 0 : found->second;
}

unsigned TransferEngine::Ended()
{
    std::lock_guard<std::mutex> guard(lock_);
    return ended_;
}

void TransferEngine::WaitForEnded(unsigned ended, int milliseconds)
{
    std::unique_lock<std::mutex> guard(lock_);
    endedChanged_.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return ended_ != ended; });
}

void TransferEngine::TrustCertificates(const char* pem)
{
    std::lock_guard<std::mutex> guard(lock_);
    reach_.trustedPem = pem;
}

void TransferEngine::UseProxy(ProxyChoice choice, const char* hostPort)
{
    std::lock_guard<std::mutex> guard(lock_);
    reach_.proxy = choice;
    reach_.proxyHostPort = hostPort;
}

void TransferEngine::LimitConnections(int connections)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections_ = connections;
        connectionsChanged_ = true;
    }
    Wake();
}

void TransferEngine::ForgetCookies()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        cookiesForgetWanted_ = true;
    }
    Wake();
}

// Through any handle of the share: its cookies are the share's.
void TransferEngine::EmptyCookieJarIfWanted()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!cookiesForgetWanted_)
            return;
        cookiesForgetWanted_ = false;
    }
    CURL* easy = TakeEasyHandle();
    if (!easy)
        return;
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    idleHandles_.push_back(easy);
}

// The pool holds at most connections connections, at most two of them to one host.
void TransferEngine::ApplyConnectionLimit()
{
    long connections = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!connectionsChanged_)
            return;
        connectionsChanged_ = false;
        connections = connections_;
    }
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, std::min(2L, connections));
}

void TransferEngine::Run()
{
    for (;;) {
        ApplyConnectionLimit();
        EmptyCookieJarIfWanted();
        AddSubmitted();
        if (quit_)
            break;
        EndOnRequest();
        int active = 0;
        curl_multi_perform(multi_, &active);
        EndFinished();
        for (size_t i = running_.size(); i-- > 0;)
            if (running_[i]->limits.Exceeded(running_[i]->received))
                End(running_[i].get(), CURLE_OPERATION_TIMEDOUT);
        curl_multi_poll(multi_, nullptr, 0, PollWait(), nullptr);
    }
    while (!running_.empty())
        End(running_.back().get(), CURLE_ABORTED_BY_CALLBACK);
}

// Every pass of the loop looks at what a wakeup may have signalled, so polling without
// sleeping misses none.
int TransferEngine::PollWait() const
{
    if (std::chrono::steady_clock::now() - lastEnd_ < LookOutBeforeSleep)
        return 0;
    return running_.empty() ? IdlePollMilliseconds : TransferLimits::PollInterval();
}

// Each GET reaches the web as chosen when it starts.
CURL* TransferEngine::TakeEasyHandle()
{
    CURL* easy = nullptr;
    if (idleHandles_.empty()) {
        easy = NewEasyHandle(share_);
    } else {
        easy = idleHandles_.back();
        idleHandles_.pop_back();
    }
    CurlReach reach;
    {
        std::lock_guard<std::mutex> guard(lock_);
        reach = reach_;
    }
    if (easy && !ApplyReach(easy, reach, builtInTrust_)) {
        curl_easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

void TransferEngine::AddSubmitted()
{
    std::vector<std::unique_ptr<CurlTransfer>> added;
    {
        std::lock_guard<std::mutex> guard(lock_);
        added.swap(submitted_);
        quit_ = quitWanted_;
    }
    for (std::unique_ptr<CurlTransfer>& transfer : added) {
        CurlTransfer* started = transfer.get();
        running_.push_back(std::move(transfer));
        CURL* easy = TakeEasyHandle();
        if (!easy || !started->Attach(easy) || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            started->easy = easy;
            End(started, CURLE_FAILED_INIT);
        }
    }
}

// A stop ends every transfer, drains too; a dropped GET ends as if stopped.
void TransferEngine::EndOnRequest()
{
    const bool stopAll = EndRequested();
    for (size_t i = running_.size(); i-- > 0;) {
        CurlTransfer* transfer = running_[i].get();
        bool dropped = false;
        {
            std::lock_guard<std::mutex> guard(transfer->end->lock);
            dropped = transfer->end->dropWanted;
        }
        if (stopAll || dropped || transfer->interruptCount != interruptCount.load())
            End(transfer, CURLE_ABORTED_BY_CALLBACK);
    }
}

void TransferEngine::EndFinished()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        char* context = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &context);
        End(reinterpret_cast<CurlTransfer*>(context), message->data.result);
    }
}

void TransferEngine::End(CurlTransfer* transfer, CURLcode result)
{
    if (transfer->easy) {
        curl_multi_remove_handle(multi_, transfer->easy);
        idleHandles_.push_back(transfer->easy);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        --inFlight_;
        ++ended_;
        if (--inFlightByOrigin_[transfer->origin] == 0)
            inFlightByOrigin_.erase(transfer->origin);
    }
    endedChanged_.notify_all();
    lastEnd_ = std::chrono::steady_clock::now();
    // Counted out first, so that a caller told of the end no longer counts it.
    transfer->Conclude(result);
    auto found = std::find_if(running_.begin(), running_.end(),
                              [transfer](const std::unique_ptr<CurlTransfer>& held) { return held.get() == transfer; });
    if (found != running_.end())
        running_.erase(found);
}

TransferEngine& Engine()
{
    static TransferEngine engine;
    return engine;
}

HttpTransfer* EndedGet(HttpOutcome outcome, HttpFailure failure = {})
{
    auto* transfer = new HttpTransfer{std::make_shared<GetEnd>()};
    transfer->end->Report(outcome, failure);
    return transfer;
}

}  // namespace

HttpTransfer* StartGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart)
{
    TransferEngine& engine = Engine();
    if (!engine.Ready())
        return EndedGet(HttpClientUnavailable);
    const unsigned interrupts = interruptCount.load();
    if (EndRequested())
        return EndedGet(HttpStopped);
    std::string encoded;
    std::string origin;
    if (!EncodeUrl(url, &encoded, &origin))
        return EndedGet(HttpCannotOpen, FailureOf(CURLE_URL_MALFORMAT));
    auto* transfer = new HttpTransfer{std::make_shared<GetEnd>()};
    auto running = std::make_unique<CurlTransfer>(std::move(encoded), std::move(origin), receiver, transfer->end);
    running->interruptCount = interrupts;
    running->limits.SetChainStart(chainStart);
    engine.Submit(std::move(running));
    return transfer;
}

bool WaitForGet(HttpTransfer* transfer, int milliseconds)
{
    GetEnd& end = *transfer->end;
    std::unique_lock<std::mutex> guard(end.lock);
    return end.changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&end] { return end.ended; });
}

HttpOutcome FinishGet(HttpTransfer* transfer, HttpFailure* failure)
{
    HttpOutcome outcome = HttpCannotOpen;
    {
        GetEnd& end = *transfer->end;
        const auto lookOutStart = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - lookOutStart < LookOutBeforeSleep) {
            std::lock_guard<std::mutex> guard(end.lock);
            if (end.ended)
                break;
        }
        std::unique_lock<std::mutex> guard(end.lock);
        end.changed.wait(guard, [&end] { return end.ended; });
        outcome = end.outcome;
        if (failure)
            *failure = end.failure;
    }
    delete transfer;
    return outcome;
}

void DropGet(HttpTransfer* transfer)
{
    {
        std::lock_guard<std::mutex> guard(transfer->end->lock);
        transfer->end->dropWanted = true;
    }
    Engine().Wake();
    FinishGet(transfer);
}

int GetsInFlight()
{
    return Engine().InFlight(nullptr);
}

int GetsInFlightTo(const char* url)
{
    std::string encoded;
    std::string origin;
    if (!EncodeUrl(url, &encoded, &origin))
        return 0;
    return Engine().InFlight(&origin);
}

unsigned GetsEnded()
{
    return Engine().Ended();
}

void WaitForGetsEnded(unsigned ended, int milliseconds)
{
    Engine().WaitForEnded(ended, milliseconds);
}

void LimitConnections(int connections)
{
    Engine().LimitConnections(std::max(1, connections));
}

HttpOutcome PerformGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart,
                       HttpFailure* failure)
{
    receiver.Opening();
    return FinishGet(StartGet(url, receiver, chainStart), failure);
}

void InterruptTransfers()
{
    interruptRequested.store(1);
    interruptCount.fetch_add(1);
    Engine().Wake();
}

void ForgetCookies()
{
    Engine().ForgetCookies();
}

void ResumeTransfers()
{
    interruptRequested.store(0);
}

void AbortTransfers()
{
    abortRequested.store(1);
    Engine().Wake();
}

void UseProxy(ProxyChoice choice, const char* hostPort)
{
    Engine().UseProxy(choice, hostPort);
}

void TrustCertificatesForTests(const char* pem)
{
    Engine().TrustCertificates(pem);
}
