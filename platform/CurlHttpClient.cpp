// The HTTP client over libcurl: one easy handle and one multi handle kept for the whole
// process, so that connections, resolved names and TLS sessions outlive a GET. The multi
// handle lets another thread wake a transfer that is waiting on the network.
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int GetLimitMilliseconds = 120000;
constexpr int StallWindowMilliseconds = 30000;
constexpr unsigned long StallWindowBytes = 1020;   // 34 bytes a second over the window
constexpr int PollMilliseconds = 1000;

std::atomic<int> abortRequested{0};
std::atomic<int> interruptRequested{0};
std::atomic<int> limitScale{1};

// The multi handle while a transfer runs on it, so that another thread can wake it.
std::mutex drivingLock;
CURLM* drivingMulti = nullptr;

bool EndRequested()
{
    return abortRequested.load() != 0 || interruptRequested.load() != 0;
}

void WakeRunningTransfer()
{
    std::lock_guard<std::mutex> guard(drivingLock);
    if (drivingMulti)
        curl_multi_wakeup(drivingMulti);
}

bool CurlInitialised()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

bool StartsWithIgnoringCase(const char* text, size_t length, const char* prefix)
{
    const size_t prefixLength = std::strlen(prefix);
    if (length < prefixLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One GET: who receives it and what has arrived so far.
struct Transfer {
    Transfer(CURL* easy, HttpReceiver& receiver) : easy(easy), receiver(receiver) {}

    bool MarkOpened();
    bool NoteHeaderLine(const char* line, size_t length);
    bool TakeBody(const unsigned char* bytes, size_t length);

    CURL* const easy;
    HttpReceiver& receiver;
    unsigned long received = 0;   // header and body bytes, for the stall check
    unsigned long bodyBytes = 0;
    bool opened = false;
    bool declined = false;        // the receiver wanted no more
    std::string location;         // of the response being read
};

// Tells the receiver once that the final response has begun; false when it wants none of it.
bool Transfer::MarkOpened()
{
    if (opened)
        return !declined;
    opened = true;
    HttpResponse response = {0, "", "", location.c_str()};
    char* finalUrl = nullptr;
    char* contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl)
        response.finalUrl = finalUrl;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    declined = !receiver.Opened(response);
    return !declined;
}

// The response that ends the headers is the GET's unless it is informational (1xx).
// False ends the GET.
bool Transfer::NoteHeaderLine(const char* line, size_t lineLength)
{
    if (StartsWithIgnoringCase(line, lineLength, "http/")) {
        location.clear();
        return true;
    }
    constexpr size_t NameLength = sizeof "location:" - 1;
    if (StartsWithIgnoringCase(line, lineLength, "location:")) {
        size_t start = NameLength;
        size_t end = lineLength;
        while (start < end && IsBlank(line[start]))
            ++start;
        while (end > start && IsBlank(line[end - 1]))
            --end;
        location.assign(line + start, end - start);
        return true;
    }
    const bool endOfHeaders = (lineLength == 2 && line[0] == '\r' && line[1] == '\n') ||
                              (lineLength == 1 && line[0] == '\n');
    if (!endOfHeaders)
        return true;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return true;
    return (status >= 100 && status < 200) || MarkOpened();
}

bool Transfer::TakeBody(const unsigned char* bytes, size_t length)
{
    if (!MarkOpened())
        return false;
    received += length;
    bodyBytes += length;
    declined = !receiver.Take(bytes, length);
    return !declined;
}

// A count short of what was offered ends the transfer.
size_t ReceiveHeader(char* data, size_t size, size_t items, void* context)
{
    Transfer& transfer = *static_cast<Transfer*>(context);
    transfer.received += size * items;
    return transfer.NoteHeaderLine(data, size * items) ? size * items : 0;
}

size_t ReceiveBody(char* data, size_t size, size_t items, void* context)
{
    Transfer& transfer = *static_cast<Transfer*>(context);
    return transfer.TakeBody(reinterpret_cast<const unsigned char*>(data), size * items) ? size * items : 0;
}

// The time limits of one GET: the whole GET, and a window in which enough bytes must
// arrive, which starts again whenever they have.
class TransferLimits {
public:
    explicit TransferLimits(Clock::time_point chainStart)
        : scale_(std::max(1, limitScale.load())), start_(chainStart)
    {
    }

    bool Exceeded(unsigned long received)
    {
        const Clock::time_point now = Clock::now();
        if (received - windowBytes_ >= StallWindowBytes) {
            windowStart_ = now;
            windowBytes_ = received;
        }
        return now - start_ >= Scaled(GetLimitMilliseconds) ||
               now - windowStart_ >= Scaled(StallWindowMilliseconds);
    }

    int PollInterval() const { return std::max(1, PollMilliseconds / scale_); }

private:
    std::chrono::milliseconds Scaled(int milliseconds) const
    {
        return std::chrono::milliseconds(milliseconds / scale_);
    }

    const int scale_;
    const Clock::time_point start_;
    Clock::time_point windowStart_ = Clock::now();
    unsigned long windowBytes_ = 0;
};

class CurlSession {
public:
    CurlSession() = default;
    ~CurlSession() { Release(); }
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Sets the handles up on first use; false when libcurl cannot serve a GET.
    bool Ready();
    HttpOutcome Get(const char* url, HttpReceiver& receiver, HttpChainStart chainStart);
    void TrustCertificates(const char* pem);

private:
    bool Configure();
    bool ApplyTrustedCertificates();
    bool Prepare(const char* url, Transfer& transfer);
    CURLcode Drive(Transfer& transfer, HttpChainStart chainStart);
    CURLcode RunUntilDone(Transfer& transfer, HttpChainStart chainStart);
    CURLcode DoneResult();
    void Release();

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    CURLU* target_ = nullptr;
    std::string trusted_;
};

bool CurlSession::Ready()
{
    if (easy_)
        return true;
    if (!CurlInitialised())
        return false;
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    target_ = curl_url();
    if (easy_ && multi_ && target_ && Configure())
        return true;
    Release();
    return false;
}

bool CurlSession::Configure()
{
    const CURLcode results[] = {
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Tunehound/" TUNEHOUND_VERSION),
        // Always direct: an empty proxy overrides the environment's proxy variables.
        curl_easy_setopt(easy_, CURLOPT_PROXY, ""),
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*"),
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"),
        // Every encoding libcurl can decode; the callbacks see the decoded body.
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, ""),
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L),
        // A transfer ended during a name lookup leaves the lookup's thread to finish on its
        // own instead of waiting for it.
        curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L),
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, ReceiveHeader),
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, ReceiveBody),
    };
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode result) { return result == CURLE_OK; }) &&
           ApplyTrustedCertificates();
}

bool CurlSession::ApplyTrustedCertificates()
{
    if (trusted_.empty())
        return true;
    curl_blob blob = {trusted_.data(), trusted_.size(), CURL_BLOB_COPY};
    return curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
}

void CurlSession::TrustCertificates(const char* pem)
{
    trusted_ = pem;
    if (easy_)
        ApplyTrustedCertificates();
}

void CurlSession::Release()
{
    if (easy_)
        curl_easy_cleanup(easy_);
    if (multi_)
        curl_multi_cleanup(multi_);
    if (target_)
        curl_url_cleanup(target_);
    easy_ = nullptr;
    multi_ = nullptr;
    target_ = nullptr;
}

HttpOutcome CurlSession::Get(const char* url, HttpReceiver& receiver, HttpChainStart chainStart)
{
    Transfer transfer(easy_, receiver);
    receiver.Opening();
    if (EndRequested())
        return HttpStopped;
    if (!Prepare(url, transfer))
        return HttpCannotOpen;
    const CURLcode result = Drive(transfer, chainStart);
    if (result == CURLE_ABORTED_BY_CALLBACK)
        return HttpStopped;
    if (transfer.declined)
        return HttpDeclined;
    if (result == CURLE_OK)
        return transfer.MarkOpened() ? HttpComplete : HttpDeclined;
    if (!transfer.opened || (result == CURLE_OPERATION_TIMEDOUT && transfer.bodyBytes == 0))
        return HttpCannotOpen;
    return HttpCut;
}

// The URL handle is emptied first: a URL without a scheme then fails instead of being taken
// relative to the URL of the GET before. Spaces and bytes above 0x7E are percent-encoded.
// The transfer gets the URL as text: given as a handle, libcurl reports the URL of the GET
// before as the effective one until the transfer ends.
bool CurlSession::Prepare(const char* url, Transfer& transfer)
{
    if (curl_url_set(target_, CURLUPART_URL, nullptr, 0) != CURLUE_OK ||
        curl_url_set(target_, CURLUPART_URL, url, CURLU_ALLOW_SPACE | CURLU_URLENCODE) != CURLUE_OK)
        return false;
    char* encoded = nullptr;
    if (curl_url_get(target_, CURLUPART_URL, &encoded, 0) != CURLUE_OK)
        return false;
    const bool set = curl_easy_setopt(easy_, CURLOPT_URL, encoded) == CURLE_OK;
    curl_free(encoded);
    return set && curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
           curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
}

// A transfer ended on request gives CURLE_ABORTED_BY_CALLBACK, one out of time
// CURLE_OPERATION_TIMEDOUT.
CURLcode CurlSession::Drive(Transfer& transfer, HttpChainStart chainStart)
{
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    {
        std::lock_guard<std::mutex> guard(drivingLock);
        drivingMulti = multi_;
    }
    const CURLcode result = RunUntilDone(transfer, chainStart);
    {
        std::lock_guard<std::mutex> guard(drivingLock);
        drivingMulti = nullptr;
    }
    curl_multi_remove_handle(multi_, easy_);
    return result;
}

CURLcode CurlSession::RunUntilDone(Transfer& transfer, HttpChainStart chainStart)
{
    TransferLimits limits(chainStart);
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (!running)
            return DoneResult();
        if (EndRequested())
            return CURLE_ABORTED_BY_CALLBACK;
        if (limits.Exceeded(transfer.received))
            return CURLE_OPERATION_TIMEDOUT;
        if (curl_multi_poll(multi_, nullptr, 0, limits.PollInterval(), nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
}

CURLcode CurlSession::DoneResult()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

// One GET at a time uses the session.
std::mutex sessionLock;

CurlSession& Session()
{
    static CurlSession session;
    return session;
}

}  // namespace

HttpOutcome PerformGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart)
{
    std::lock_guard<std::mutex> guard(sessionLock);
    CurlSession& session = Session();
    if (!session.Ready())
        return HttpClientUnavailable;
    return session.Get(url, receiver, chainStart);
}

void InterruptTransfers()
{
    interruptRequested.store(1);
    WakeRunningTransfer();
}

void ResumeTransfers()
{
    interruptRequested.store(0);
}

void AbortTransfers()
{
    abortRequested.store(1);
    WakeRunningTransfer();
}

void ScaleTransferLimitsForTests(int factor)
{
    limitScale.store(factor);
}

void TrustCertificatesForTests(const char* pem)
{
    std::lock_guard<std::mutex> guard(sessionLock);
    Session().TrustCertificates(pem);
}
