// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CurlTransfer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr int GetLimitMilliseconds = 120000;
constexpr int StallWindowMilliseconds = 30000;
constexpr unsigned long StallWindowBytes = 1020;   // 34 bytes a second over the window

std::atomic<int> limitScale{1};

int Scale()
{
    return std::max(1, limitScale.load());
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

// The value of the header line when it is name's ("location:"), blanks around it cut.
bool TakeHeaderValue(const char* line, size_t lineLength, const char* name, std::string* value)
{
    if (!StartsWithIgnoringCase(line, lineLength, name))
        return false;
    size_t start = std::strlen(name);
    size_t end = lineLength;
    while (start < end && IsBlank(line[start]))
        ++start;
    while (end > start && IsBlank(line[end - 1]))
        --end;
    value->assign(line + start, end - start);
    return true;
}

// A count short of what was offered ends the transfer.
size_t ReceiveHeader(char* data, size_t size, size_t items, void* context)
{
    CurlTransfer& transfer = *static_cast<CurlTransfer*>(context);
    transfer.received += size * items;
    return transfer.NoteHeaderLine(data, size * items) ? size * items : 0;
}

size_t ReceiveBody(char* data, size_t size, size_t items, void* context)
{
    CurlTransfer& transfer = *static_cast<CurlTransfer*>(context);
    return transfer.TakeBody(reinterpret_cast<const unsigned char*>(data), size * items) ? size * items : 0;
}

// Called once the GET has its connection (again for each redirect): its clocks start then,
// not while it waited for one.
int ConnectionReady(void* context, char*, char*, int, int)
{
    static_cast<CurlTransfer*>(context)->limits.Start();
    return CURL_PREREQFUNC_OK;
}

}  // namespace

void ScaleTransferLimitsForTests(int factor)
{
    limitScale.store(factor);
}

HttpFailure FailureOf(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return {HttpCause::NameNotResolved, ""};
    case CURLE_COULDNT_CONNECT: return {HttpCause::CannotConnect, ""};
    case CURLE_OPERATION_TIMEDOUT: return {HttpCause::TimedOut, ""};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return {HttpCause::Certificate, ""};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return {HttpCause::ConnectionCut, ""};
    default: return {HttpCause::Other, curl_easy_strerror(result)};
    }
}

void GetEnd::Report(HttpOutcome how, HttpFailure why)
{
    if (ended.load(std::memory_order_relaxed))
        return;
    outcome = how;
    failure = why;
    ended.store(true, std::memory_order_release);
}

TransferLimits::TransferLimits() : scale_(Scale()) {}

void TransferLimits::Start()
{
    if (started_)
        return;
    started_ = true;
    windowStart_ = Clock::now();
    start_ = chainStart_ == Clock::time_point() ? windowStart_ : chainStart_;
}

bool TransferLimits::Exceeded(unsigned long received)
{
    if (!started_)
        return false;
    const Clock::time_point now = Clock::now();
    if (received - windowBytes_ >= StallWindowBytes) {
        windowStart_ = now;
        windowBytes_ = received;
    }
    return now >= Deadline();
}

TransferLimits::Clock::time_point TransferLimits::Deadline() const
{
    if (!started_)
        return Clock::time_point::max();
    return std::min(start_ + std::chrono::milliseconds(GetLimitMilliseconds / scale_),
                    windowStart_ + std::chrono::milliseconds(StallWindowMilliseconds / scale_));
}

// Nothing arrives before the connection is made, so the stall window bounds the wait for it.
long TransferLimits::ConnectTimeoutMilliseconds()
{
    return StallWindowMilliseconds / Scale();
}

bool CurlTransfer::Attach(CURL* handle)
{
    easy = handle;
    const CURLcode results[] = {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this),
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeader),
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this),
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody),
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, ConnectionReady),
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this),
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, TransferLimits::ConnectTimeoutMilliseconds()),
        // A second GET to a TLS host waits to learn whether the first one's connection
        // carries several (HTTP/2) before it opens one of its own. Over plain HTTP none
        // does, and the wait would last until the first response had ended.
        curl_easy_setopt(easy, CURLOPT_PIPEWAIT, origin.compare(0, 8, "https://") == 0 ? 1L : 0L),
    };
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode result) { return result == CURLE_OK; });
}

void CurlTransfer::Report(HttpOutcome outcome, HttpFailure failure)
{
    receiver = nullptr;
    end->Report(outcome, failure);
}

// A transfer ended on request gives CURLE_ABORTED_BY_CALLBACK, one out of time
// CURLE_OPERATION_TIMEDOUT.
void CurlTransfer::Conclude(CURLcode result)
{
    if (!receiver)
        return;
    if (result == CURLE_ABORTED_BY_CALLBACK)
        Report(HttpStopped);
    else if (declined)
        Report(HttpDeclined);
    else if (result == CURLE_OK)
        Report(MarkOpened() ? HttpComplete : HttpDeclined);
    else if (!opened || (result == CURLE_OPERATION_TIMEDOUT && bodyBytes == 0))
        Report(HttpCannotOpen, FailureOf(result));
    else
        Report(HttpCut, FailureOf(result));
}

// Tells the receiver once that the final response has begun; false when it wants none of it.
bool CurlTransfer::MarkOpened()
{
    if (opened)
        return !declined;
    opened = true;
    HttpResponse response = {0, "", "", location.c_str(), disposition.c_str(), refresh.c_str()};
    char* finalUrl = nullptr;
    char* contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl)
        response.finalUrl = finalUrl;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    if (receiver->Opened(response))
        return true;
    Decline();
    return false;
}

// The receiver wants no more. A body known to be at most DrainedBodyBytes long, or of no
// known length, is read on and dropped (the latter until DrainedBodyBytes have come), so
// libcurl keeps its connection; the caller learns at once that the GET was declined.
void CurlTransfer::Decline()
{
    declined = true;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > static_cast<curl_off_t>(DrainedBodyBytes) || bodyBytes > DrainedBodyBytes)
        return;
    draining = true;
    Report(HttpDeclined);
}

// The response that ends the headers is the GET's unless it is informational (1xx).
// False ends the GET.
bool CurlTransfer::NoteHeaderLine(const char* line, size_t lineLength)
{
    if (draining)
        return true;
    if (StartsWithIgnoringCase(line, lineLength, "http/")) {
        location.clear();
        disposition.clear();
        refresh.clear();
        return true;
    }
    if (TakeHeaderValue(line, lineLength, "location:", &location) ||
        TakeHeaderValue(line, lineLength, "content-disposition:", &disposition) ||
        TakeHeaderValue(line, lineLength, "refresh:", &refresh))
        return true;
    const bool endOfHeaders = (lineLength == 2 && line[0] == '\r' && line[1] == '\n') ||
                              (lineLength == 1 && line[0] == '\n');
    if (!endOfHeaders)
        return true;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return true;
    return (status >= 100 && status < 200) || MarkOpened() || draining;
}

bool CurlTransfer::TakeBody(const unsigned char* bytes, size_t length)
{
    received += length;
    bodyBytes += length;
    if (draining)
        return bodyBytes <= DrainedBodyBytes;
    if (MarkOpened() && receiver->Take(bytes, length))
        return true;
    if (!declined)
        Decline();
    return draining;
}
