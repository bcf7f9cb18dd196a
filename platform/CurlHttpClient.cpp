// The HTTP client over libcurl: one easy handle per GET, driven through a multi handle so
// that AbortTransfers can wake a transfer that is waiting on the network.
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr long ConnectTimeoutSeconds = 30;
constexpr long StallSeconds = 60;
constexpr long MaxRedirects = 10;
constexpr int PollMilliseconds = 1000;

std::atomic<int> abortRequested{0};

// Transfers in progress, so that AbortTransfers can wake them; guarded by activeLock.
std::mutex activeLock;
std::vector<CURLM*> activeTransfers;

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

class CurlTransfer {
public:
    CurlTransfer(unsigned char* buffer, unsigned int capacity, HttpProgress& progress)
        : buffer_(buffer), capacity_(capacity), progress_(progress)
    {
    }
    ~CurlTransfer();

    // Creates and configures the handles; false when libcurl cannot serve the GET.
    bool SetUp();
    HttpOutcome Run(const char* url, unsigned int* count);

private:
    static size_t ReceiveHeader(char* data, size_t size, size_t items, void* self);
    static size_t ReceiveBody(char* data, size_t size, size_t items, void* self);
    static int CheckAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void NoteHeaderLine(const char* line, size_t length);
    void MarkOpened();
    bool SetTarget(const char* url);
    CURLcode Drive();
    void Register();
    void Unregister();

    unsigned char* buffer_;
    unsigned int capacity_;
    unsigned int length_ = 0;
    HttpProgress& progress_;
    bool opened_ = false;
    bool locationSeen_ = false;
    bool registered_ = false;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    CURLU* target_ = nullptr;
};

CurlTransfer::~CurlTransfer()
{
    Unregister();
    if (multi_ && easy_)
        curl_multi_remove_handle(multi_, easy_);
    if (easy_)
        curl_easy_cleanup(easy_);
    if (multi_)
        curl_multi_cleanup(multi_);
    if (target_)
        curl_url_cleanup(target_);
}

bool CurlTransfer::SetUp()
{
    if (!CurlInitialised())
        return false;
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    target_ = curl_url();
    if (!easy_ || !multi_ || !target_)
        return false;
    const CURLcode results[] = {
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "GetHtml"),
        // Always direct: an empty proxy overrides the environment's proxy variables.
        curl_easy_setopt(easy_, CURLOPT_PROXY, ""),
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*"),
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, MaxRedirects),
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds),
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L),
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, StallSeconds),
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, ReceiveHeader),
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this),
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, ReceiveBody),
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this),
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, CheckAbort),
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L),
    };
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode result) { return result == CURLE_OK; });
}

// A URL without a scheme cannot be opened; libcurl would otherwise guess one.
bool CurlTransfer::SetTarget(const char* url)
{
    return curl_url_set(target_, CURLUPART_URL, url, 0) == CURLUE_OK &&
           curl_easy_setopt(easy_, CURLOPT_CURLU, target_) == CURLE_OK;
}

HttpOutcome CurlTransfer::Run(const char* url, unsigned int* count)
{
    progress_.Opening();
    if (abortRequested.load() || !SetTarget(url))
        return HttpCannotOpen;
    const CURLcode result = Drive();
    if (result == CURLE_OK)
        MarkOpened();
    if (!opened_)
        return HttpCannotOpen;
    *count = length_;
    return HttpDelivered;
}

CURLcode CurlTransfer::Drive()
{
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    Register();
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi_, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (!running)
            break;
        if (abortRequested.load())
            return CURLE_ABORTED_BY_CALLBACK;
        if (curl_multi_poll(multi_, nullptr, 0, PollMilliseconds, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

void CurlTransfer::Register()
{
    std::lock_guard<std::mutex> guard(activeLock);
    activeTransfers.push_back(multi_);
    registered_ = true;
}

void CurlTransfer::Unregister()
{
    if (!registered_)
        return;
    std::lock_guard<std::mutex> guard(activeLock);
    activeTransfers.erase(std::find(activeTransfers.begin(), activeTransfers.end(), multi_));
    registered_ = false;
}

void CurlTransfer::MarkOpened()
{
    if (opened_)
        return;
    opened_ = true;
    progress_.Opened();
}

// The response that ends the headers is the final one unless it is informational (1xx) or
// a redirect that libcurl goes on to follow (3xx with a Location).
void CurlTransfer::NoteHeaderLine(const char* line, size_t length)
{
    if (StartsWithIgnoringCase(line, length, "http/")) {
        locationSeen_ = false;
        return;
    }
    if (StartsWithIgnoringCase(line, length, "location:")) {
        locationSeen_ = true;
        return;
    }
    const bool endOfHeaders = (length == 2 && line[0] == '\r' && line[1] == '\n') ||
                              (length == 1 && line[0] == '\n');
    if (!endOfHeaders)
        return;
    long status = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return;
    const bool informational = status >= 100 && status < 200;
    const bool followedRedirect = status >= 300 && status < 400 && locationSeen_;
    if (!informational && !followedRedirect)
        MarkOpened();
}

size_t CurlTransfer::ReceiveHeader(char* data, size_t size, size_t items, void* self)
{
    static_cast<CurlTransfer*>(self)->NoteHeaderLine(data, size * items);
    return size * items;
}

// Takes what fits; a short count ends the transfer once the buffer is full.
size_t CurlTransfer::ReceiveBody(char* data, size_t size, size_t items, void* self)
{
    CurlTransfer& transfer = *static_cast<CurlTransfer*>(self);
    transfer.MarkOpened();
    const size_t offered = size * items;
    const size_t taken = std::min<size_t>(offered, transfer.capacity_ - transfer.length_);
    std::memcpy(transfer.buffer_ + transfer.length_, data, taken);
    transfer.length_ += static_cast<unsigned int>(taken);
    return taken;
}

int CurlTransfer::CheckAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return abortRequested.load() ? 1 : 0;
}

}  // namespace

HttpOutcome PerformGet(const char* url, unsigned char* buffer, unsigned int capacity,
                       unsigned int* count, HttpProgress& progress)
{
    *count = 0;
    CurlTransfer transfer(buffer, capacity, progress);
    if (!transfer.SetUp())
        return HttpClientUnavailable;
    return transfer.Run(url, count);
}

void AbortTransfers()
{
    abortRequested.store(1);
    std::lock_guard<std::mutex> guard(activeLock);
    for (CURLM* multi : activeTransfers)
        curl_multi_wakeup(multi);
}
