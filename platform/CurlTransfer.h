// SPDX-License-Identifier: GPL-3.0-or-later
// One GET on libcurl's multi handle: its easy handle's callbacks, its clocks, and the drain
// of a small body its receiver declined. Used by the thread running the transfers only,
// except the end state its caller reads.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/HttpClient.h"

// How a GET ended: filled in once by the thread running the transfers, read by its caller.
struct GetEnd {
    std::atomic<bool> ended{false};
    HttpOutcome outcome = HttpCannotOpen;   // written before ended
    HttpFailure failure;                    // the same
    std::atomic<bool> dropWanted{false};    // the caller wants it ended as a stop would

    void Report(HttpOutcome how, HttpFailure why = {});
};

// The time limits of one GET: the whole chain of redirects it belongs to, and a window in
// which enough bytes must arrive, starting again whenever they have. Both wait for the
// GET's connection; the chain's runs from its start when one is given.
class TransferLimits {
public:
    using Clock = std::chrono::steady_clock;

    TransferLimits();
    void SetChainStart(Clock::time_point chainStart) { chainStart_ = chainStart; }
    void Start();
    bool Exceeded(unsigned long received);
    // When Exceeded will next be true unless enough bytes come first; the time point's
    // largest value while the clocks have not started.
    Clock::time_point Deadline() const;
    static long ConnectTimeoutMilliseconds();

private:
    bool started_ = false;
    int scale_;
    Clock::time_point chainStart_{};
    Clock::time_point start_;
    Clock::time_point windowStart_;
    unsigned long windowBytes_ = 0;
};

// The largest declined body read to its end, so that its connection stays open.
constexpr unsigned long DrainedBodyBytes = 65536;

// The cause of a failure libcurl reported with result.
HttpFailure FailureOf(CURLcode result);

struct CurlTransfer {
    CurlTransfer(std::string url, std::string origin, HttpReceiver& receiver, std::shared_ptr<GetEnd> end)
        : url(std::move(url)), origin(std::move(origin)), receiver(&receiver), end(std::move(end))
    {
    }

    // Points the easy handle's callbacks at this transfer.
    bool Attach(CURL* handle);
    // Reports how the GET ended, from libcurl's result, unless a drain reported it already.
    void Conclude(CURLcode result);
    // Ends the GET with outcome, unless it was reported already.
    void Report(HttpOutcome outcome, HttpFailure failure = {});

    bool MarkOpened();
    bool NoteHeaderLine(const char* line, size_t length);
    bool TakeBody(const unsigned char* bytes, size_t length);
    void Decline();

    const std::string url;      // percent-encoded
    const std::string origin;   // "scheme://host:port"
    HttpReceiver* receiver;     // null once the caller has been told the GET ended
    const std::shared_ptr<GetEnd> end;
    CURL* easy = nullptr;
    TransferLimits limits;
    unsigned long received = 0;   // header and body bytes, for the stall check
    unsigned long bodyBytes = 0;
    bool opened = false;
    bool declined = false;        // the receiver wanted no more
    bool draining = false;        // declined, and read on to its end without the receiver
    std::string location;         // of the response being read
    std::string disposition;      // its Content-Disposition
    std::string refresh;          // its Refresh
    unsigned interruptCount = 0;   // the client's interrupts when it was started
};
