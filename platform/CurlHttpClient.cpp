// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client over libcurl's multi interface: one multi handle runs every transfer, so
// that connections, resolved names and TLS sessions outlive a GET and several GETs run side
// by side. The thread that waits for a GET runs them all while it waits, one thread at a
// time; its own limits (N in all, 2 to an origin) decide when a GET starts, libcurl's pool
// keeps the idle connections.
#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// Idle connections the pool keeps, to every origin used lately: well above the most GETs
// at once, so that a connection to one origin is never closed to open one to another.
constexpr long KeptConnections = 64;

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
bool ParseAndEncodeUrl(const char* url, std::string* encoded, std::string* origin)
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

// ParseAndEncodeUrl of the URLs met lately, each parsed once: the stock heads are asked
// about at every GET's end (RoomForGet), and a GET's URL once more as it starts, while
// libcurl takes tens of microseconds to parse one.
bool EncodeUrl(const char* url, std::string* encoded, std::string* origin)
{
    struct Encoding {
        std::string url;
        bool encoded = false;
        std::string text;
        std::string origin;
    };
    constexpr std::size_t KeptEncodings = 64;
    thread_local std::array<Encoding, KeptEncodings> kept;
    Encoding& encoding = kept[std::hash<std::string_view>()(url) % KeptEncodings];
    if (encoding.url != url) {
        encoding.url = url;
        encoding.text.clear();
        encoding.origin.clear();
        encoding.encoded = ParseAndEncodeUrl(url, &encoding.text, &encoding.origin);
    }
    if (encoding.encoded) {
        *encoded = encoding.text;
        *origin = encoding.origin;
    }
    return encoding.encoded;
}

// The transfers' counts: those not ended yet, in all and by origin.
class TransferCounts {
public:
    void Add(const std::string& origin)
    {
        ++all_;
        ++byOrigin_[origin];
    }
    void Remove(const std::string& origin)
    {
        --all_;
        const auto found = byOrigin_.find(origin);
        if (found != byOrigin_.end() && --found->second == 0)
            byOrigin_.erase(found);
    }
    int All() const { return all_; }
    int To(const std::string& origin) const
    {
        const auto found = byOrigin_.find(origin);
        return found == byOrigin_.end() ? 0 : found->second;
    }

private:
    int all_ = 0;
    std::unordered_map<std::string, int> byOrigin_;
};

using Clock = std::chrono::steady_clock;

class TransferEngine {
public:
    TransferEngine();
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    bool Ready() const { return multi_ != nullptr; }
    void Submit(std::unique_ptr<CurlTransfer> transfer);
    // Runs the transfers until done() is true, or until the time point wake, at the latest.
    void RunUntil(const std::function<bool()>& done, Clock::time_point wake = Clock::time_point::max());
    void EndStoppedNow();
    void Wake();
    bool Room(const std::string& origin);
    int InFlight(const std::string* origin);
    void TrustCertificates(const char* pem);
    void UseProxy(ProxyChoice choice, const char* hostPort);
    void LimitConnections(int connections);
    void ForgetCookies();
    void OnEnded(GetsEndedHandler handler);

private:
    // The role of running the transfers, held by one thread at a time. Claim waits while
    // another thread holds it, and gives false without it once done() is true; a thread
    // claiming it again (from the ended handler) is told so by *again.
    bool Claim(const std::function<bool()>& done, bool* again);
    void Release();
    void Step(const std::function<bool()>& done, Clock::time_point wake, bool fillRoom);
    void ApplyConnectionLimit();
    void EmptyCookieJarIfWanted();
    void AddSubmitted();
    void StartWaiting();
    bool Fits(const CurlTransfer& transfer, bool* allFull) const;
    void Start(std::unique_ptr<CurlTransfer> transfer);
    void EndOnRequest();
    void EndFinished();
    void EndOutOfTime();
    void End(CurlTransfer* transfer, CURLcode result);
    void Count(const CurlTransfer& transfer, int change);
    int PollWait(Clock::time_point wake) const;
    CURL* TakeEasyHandle();

    CURLM* multi_ = nullptr;
    // Touched by the thread holding the role only: the cookie jar of every transfer too, so
    // it needs no locks of its own.
    CURLSH* share_ = nullptr;
    TrustStore builtInTrust_;
    std::vector<CURL*> idleHandles_;
    std::vector<std::unique_ptr<CurlTransfer>> running_;
    std::deque<std::unique_ptr<CurlTransfer>> waiting_;   // for room, in the order started
    TransferCounts runningCounts_;
    bool startedSincePerform_ = false;
    bool endedInStep_ = false;

    mutable std::mutex lock_;   // guards what follows
    std::condition_variable released_;
    bool claimed_ = false;
    std::thread::id runner_;
    int waiters_ = 0;
    std::vector<std::unique_ptr<CurlTransfer>> submitted_;   // by threads without the role
    TransferCounts counts_;                                  // submitted, waiting, running
    CurlReach reach_;
    int connections_ = 1;
    bool connectionsChanged_ = true;
    bool cookiesForgetWanted_ = false;
    GetsEndedHandler endedHandler_ = nullptr;
};

TransferEngine::TransferEngine()
{
    if (!CurlInitialised() || !(share_ = curl_share_init()) ||
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
        !(multi_ = curl_multi_init()))
        return;
    builtInTrust_ = BuiltInTrustStore();
}

TransferEngine::~TransferEngine()
{
    if (!multi_) {
        if (share_)
            curl_share_cleanup(share_);
        return;
    }
    bool again = false;
    Claim([] { return false; }, &again);
    while (!running_.empty())
        End(running_.back().get(), CURLE_ABORTED_BY_CALLBACK);
    for (CURL* easy : idleHandles_)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
}

void TransferEngine::Wake()
{
    curl_multi_wakeup(multi_);
}

bool TransferEngine::Claim(const std::function<bool()>& done, bool* again)
{
    std::unique_lock<std::mutex> guard(lock_);
    *again = claimed_ && runner_ == std::this_thread::get_id();
    if (*again)
        return true;
    while (claimed_) {
        if (done())
            return false;
        ++waiters_;
        released_.wait(guard);
        --waiters_;
    }
    claimed_ = true;
    runner_ = std::this_thread::get_id();
    return true;
}

void TransferEngine::Release()
{
    std::lock_guard<std::mutex> guard(lock_);
    claimed_ = false;
    if (waiters_ > 0)
        released_.notify_all();
}

// A GET submitted by the thread holding the role, or by one that can take it, starts (or
// waits for room) at once, its request sent; one from another thread is taken up by the
// holder, woken for it.
void TransferEngine::Submit(std::unique_ptr<CurlTransfer> transfer)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        counts_.Add(transfer->origin);
        if (claimed_ && runner_ != std::this_thread::get_id()) {
            submitted_.push_back(std::move(transfer));
            transfer = nullptr;
        }
    }
    if (!transfer) {
        Wake();
        return;
    }
    bool again = false;
    Claim([] { return false; }, &again);
    ApplyConnectionLimit();
    waiting_.push_back(std::move(transfer));
    StartWaiting();
    if (again)
        return;
    int active = 0;
    curl_multi_perform(multi_, &active);
    startedSincePerform_ = false;
    Release();
}

void TransferEngine::RunUntil(const std::function<bool()>& done, Clock::time_point wake)
{
    // The first round asks the fillers too: what the caller did before it began to wait
    // (links offered, songs queued) may leave room unused while it waits.
    bool first = true;
    while (!done() && Clock::now() < wake) {
        bool again = false;
        if (!Claim(done, &again))
            return;
        Step(done, wake, first);
        first = false;
        if (!again)
            Release();
    }
}

// A stop or a dropped GET ends its transfers at once when no thread runs them; else the
// thread that does, woken for it.
void TransferEngine::EndStoppedNow()
{
    bool again = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        again = claimed_ && runner_ == std::this_thread::get_id();
        if (claimed_ && !again) {
            Wake();
            return;
        }
        claimed_ = true;
        runner_ = std::this_thread::get_id();
    }
    AddSubmitted();
    EndOnRequest();
    if (!again)
        Release();
}

// One round: what other threads submitted, what a stop ended, what libcurl has to do, what
// ended, and what that leaves room for (the fillers asked then, or when fillRoom says so);
// then a sleep until the sockets, the nearest time limit or a wakeup call for more, unless
// done() or a GET just started.
void TransferEngine::Step(const std::function<bool()>& done, Clock::time_point wake, bool fillRoom)
{
    ApplyConnectionLimit();
    AddSubmitted();
    EndOnRequest();
    int active = 0;
    curl_multi_perform(multi_, &active);
    startedSincePerform_ = false;
    EndFinished();
    EndOutOfTime();
    if (endedInStep_ || fillRoom) {
        endedInStep_ = false;
        StartWaiting();
        GetsEndedHandler handler = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            handler = endedHandler_;
        }
        if (handler)
            handler();
    }
    if (!startedSincePerform_ && !done())
        curl_multi_poll(multi_, nullptr, 0, PollWait(wake), nullptr);
}

bool TransferEngine::Room(const std::string& origin)
{
    std::lock_guard<std::mutex> guard(lock_);
    return counts_.All() < connections_ && counts_.To(origin) < std::min(2, connections_);
}

int TransferEngine::InFlight(const std::string* origin)
{
    std::lock_guard<std::mutex> guard(lock_);
    return origin ? counts_.To(*origin) : counts_.All();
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

void TransferEngine::ForgetCookies()
{
    std::lock_guard<std::mutex> guard(lock_);
    cookiesForgetWanted_ = true;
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

void TransferEngine::LimitConnections(int connections)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections_ = connections;
        connectionsChanged_ = true;
    }
    Wake();
}

void TransferEngine::OnEnded(GetsEndedHandler handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    endedHandler_ = handler;
}

// The pool keeps KeptConnections idle connections and opens at most two to one host; how
// many GETs run at once is the engine's own limit, not the pool's.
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
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, KeptConnections);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, std::min(2L, connections));
}

void TransferEngine::AddSubmitted()
{
    std::vector<std::unique_ptr<CurlTransfer>> added;
    {
        std::lock_guard<std::mutex> guard(lock_);
        added.swap(submitted_);
    }
    for (std::unique_ptr<CurlTransfer>& transfer : added)
        waiting_.push_back(std::move(transfer));
    if (!added.empty())
        StartWaiting();
}

// Whether the transfer can run now; *allFull when no transfer can.
bool TransferEngine::Fits(const CurlTransfer& transfer, bool* allFull) const
{
    int connections = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections = connections_;
    }
    *allFull = runningCounts_.All() >= connections;
    return !*allFull && runningCounts_.To(transfer.origin) < std::min(2, connections);
}

// In the order they were started; one waiting for its origin holds back no other origin,
// one waiting for room in all holds back every later one.
void TransferEngine::StartWaiting()
{
    for (auto next = waiting_.begin(); next != waiting_.end();) {
        bool allFull = false;
        if (Fits(**next, &allFull)) {
            std::unique_ptr<CurlTransfer> transfer = std::move(*next);
            next = waiting_.erase(next);
            Start(std::move(transfer));
        } else if (allFull) {
            return;
        } else {
            ++next;
        }
    }
}

// The cookie jar is emptied before the first GET that starts after ForgetCookies.
void TransferEngine::Start(std::unique_ptr<CurlTransfer> transfer)
{
    EmptyCookieJarIfWanted();
    CurlTransfer* started = transfer.get();
    running_.push_back(std::move(transfer));
    runningCounts_.Add(started->origin);
    CURL* easy = TakeEasyHandle();
    if (!easy || !started->Attach(easy) || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        started->easy = easy;
        End(started, CURLE_FAILED_INIT);
        return;
    }
    startedSincePerform_ = true;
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

bool StopWanted(const CurlTransfer& transfer)
{
    return abortRequested.load() != 0 || interruptRequested.load() != 0 || transfer.end->dropWanted.load() ||
           transfer.interruptCount != interruptCount.load();
}

// A stop ends every transfer, drains too; a dropped GET ends as if stopped.
void TransferEngine::EndOnRequest()
{
    for (size_t i = running_.size(); i-- > 0;)
        if (StopWanted(*running_[i]))
            End(running_[i].get(), CURLE_ABORTED_BY_CALLBACK);
    for (auto next = waiting_.begin(); next != waiting_.end();) {
        if (!StopWanted(**next)) {
            ++next;
            continue;
        }
        std::unique_ptr<CurlTransfer> transfer = std::move(*next);
        next = waiting_.erase(next);
        Count(*transfer, -1);
        transfer->Conclude(CURLE_ABORTED_BY_CALLBACK);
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

void TransferEngine::EndOutOfTime()
{
    for (size_t i = running_.size(); i-- > 0;)
        if (running_[i]->limits.Exceeded(running_[i]->received))
            End(running_[i].get(), CURLE_OPERATION_TIMEDOUT);
}

void TransferEngine::Count(const CurlTransfer& transfer, int change)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (change > 0)
        counts_.Add(transfer.origin);
    else
        counts_.Remove(transfer.origin);
}

void TransferEngine::End(CurlTransfer* transfer, CURLcode result)
{
    if (transfer->easy) {
        curl_multi_remove_handle(multi_, transfer->easy);
        idleHandles_.push_back(transfer->easy);
    }
    runningCounts_.Remove(transfer->origin);
    // Counted out first, so that a caller told of the end no longer counts it.
    Count(*transfer, -1);
    endedInStep_ = true;
    transfer->Conclude(result);
    auto found = std::find_if(running_.begin(), running_.end(),
                              [transfer](const std::unique_ptr<CurlTransfer>& held) { return held.get() == transfer; });
    if (found != running_.end())
        running_.erase(found);
}

// Until the nearest time limit of a running transfer, or wake; with neither, until a socket
// or a wakeup call (libcurl shortens the wait for its own timers).
int TransferEngine::PollWait(Clock::time_point wake) const
{
    Clock::time_point nearest = wake;
    for (const std::unique_ptr<CurlTransfer>& transfer : running_)
        nearest = std::min(nearest, transfer->limits.Deadline());
    if (nearest == Clock::time_point::max())
        return std::numeric_limits<int>::max();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, std::numeric_limits<int>::max()));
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

std::string OriginOfUrl(const char* url)
{
    std::string encoded;
    std::string origin;
    EncodeUrl(url, &encoded, &origin);
    return origin;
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

bool GetEnded(const HttpTransfer* transfer)
{
    return transfer->end->ended.load(std::memory_order_acquire);
}

HttpOutcome FinishGet(HttpTransfer* transfer, HttpFailure* failure)
{
    if (!GetEnded(transfer))
        Engine().RunUntil([transfer] { return GetEnded(transfer); });
    const HttpOutcome outcome = transfer->end->outcome;
    if (failure)
        *failure = transfer->end->failure;
    delete transfer;
    return outcome;
}

void DropGet(HttpTransfer* transfer)
{
    if (!GetEnded(transfer)) {
        transfer->end->dropWanted.store(true);
        Engine().EndStoppedNow();
        Engine().RunUntil([transfer] { return GetEnded(transfer); });
    }
    delete transfer;
}

void RunGetsUntil(const std::function<bool()>& done)
{
    Engine().RunUntil(done);
}

bool RoomForGet(const char* url)
{
    return Engine().Room(OriginOfUrl(url));
}

int GetsInFlight()
{
    return Engine().InFlight(nullptr);
}

int GetsInFlightTo(const char* url)
{
    const std::string origin = OriginOfUrl(url);
    return Engine().InFlight(&origin);
}

void OnGetsEnded(GetsEndedHandler handler)
{
    Engine().OnEnded(handler);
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
    Engine().EndStoppedNow();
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
    Engine().EndStoppedNow();
}

void UseProxy(ProxyChoice choice, const char* hostPort)
{
    Engine().UseProxy(choice, hostPort);
}

void RunGetsForTests(int milliseconds)
{
    Engine().RunUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(milliseconds));
}

void TrustCertificatesForTests(const char* pem)
{
    Engine().TrustCertificates(pem);
}
