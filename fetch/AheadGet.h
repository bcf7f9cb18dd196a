// SPDX-License-Identifier: GPL-3.0-or-later
// GETs started before their turn, beside others, and a response kept in memory until then.
#pragma once

#include <atomic>
#include <cstddef>

#include "fetch/RedirectChain.h"
#include "platform/HttpClient.h"

// The first request of a GET runs as soon as the limits allow; a response that is not a
// redirect goes to the receiver as it comes, while any GET is waited for. A redirect is
// followed only at the GET's turn (Finish), each hop asked about then.
class AheadGet {
public:
    // receiver outlives the GET.
    AheadGet(const char* url, HttpReceiver& receiver);
    // A first request still running is ended as a stop would end it.
    ~AheadGet();
    AheadGet(const AheadGet&) = delete;
    AheadGet& operator=(const AheadGet&) = delete;

    const char* Url() const { return hop_.Url(); }
    // Waits until the first request's response has begun, unless it is a redirect, or the
    // request has ended; true when such a response began.
    bool WaitForResponse();
    // Whether the first request has ended with nothing left to follow: Finish then waits
    // for nothing.
    bool Answered() const;
    // At the GET's turn: waits for the first request, follows the redirects as
    // GetFollowingRedirects does, and gives how the GET went; once only.
    HttpOutcome Finish(HopCheck mayFollow, HopVerdict* refusal, HttpFailure* failure = nullptr);
    // The status of the response that began (WaitForResponse, Finish); 0 before one has.
    long Status() const { return signal_.status.load(); }

private:
    // Passes everything on to the receiver, noting that a response began.
    class BeganSignal final : public HttpReceiver {
    public:
        explicit BeganSignal(HttpReceiver& receiver) : receiver_(receiver) {}
        void Opening() override {}
        bool Opened(const HttpResponse& response) override;
        bool Take(const unsigned char* bytes, std::size_t length) override;

        std::atomic<bool> began{false};
        std::atomic<long> status{0};

    private:
        HttpReceiver& receiver_;
    };

    BeganSignal signal_;
    RedirectHop hop_;
    const HttpChainStart start_;
    HttpTransfer* transfer_;
};

// At the turn of a GET started ahead: shows the status texts RunGetSequence shows, in its
// order ("を読み込みました。" as soon as the response has begun, or once the redirects
// after the turn have brought one), and finishes the GET (AheadGet::Finish), its redirects
// followed while mayFollow allows their hops; a failure's cause into *failure when it is
// not null.
HttpOutcome TakeAheadGet(AheadGet& get, HopCheck mayFollow, HttpFailure* failure = nullptr);
