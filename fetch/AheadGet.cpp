// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/AheadGet.h"

#include <chrono>

#include "fetch/HttpGet.h"

bool AheadGet::BeganSignal::Opened(const HttpResponse& response)
{
    status.store(response.status);
    began.store(true);
    return receiver_.Opened(response);
}

bool AheadGet::BeganSignal::Take(const unsigned char* bytes, std::size_t length)
{
    return receiver_.Take(bytes, length);
}

AheadGet::AheadGet(const char* url, HttpReceiver& receiver)
    : signal_(receiver), hop_(url, true, signal_), start_(std::chrono::steady_clock::now()),
      transfer_(StartGet(url, hop_, HttpChainStart()))
{
}

AheadGet::~AheadGet()
{
    if (transfer_)
        DropGet(transfer_);
}

bool AheadGet::WaitForResponse()
{
    RunGetsUntil([this] { return signal_.began.load() || !transfer_ || GetEnded(transfer_); });
    return signal_.began.load();
}

bool AheadGet::Answered() const
{
    return transfer_ && GetEnded(transfer_) && !hop_.Redirected();
}

HttpOutcome AheadGet::Finish(HopCheck mayFollow, HopVerdict* refusal, HttpFailure* failure)
{
    HttpFailure chainFailure;
    const HttpOutcome first = transfer_ ? FinishGet(transfer_, &chainFailure) : HttpStopped;
    transfer_ = nullptr;
    const HttpOutcome outcome =
        FollowRedirects(hop_, first, start_, signal_, mayFollow, refusal, &chainFailure);
    if (failure)
        *failure = chainFailure;
    return outcome;
}

HttpOutcome TakeAheadGet(AheadGet& get, HopCheck mayFollow, HttpFailure* failure)
{
    const char* url = get.Url();
    ShowFetchStatus(url, "の読み込み中です。");
    const bool shownOpen = get.WaitForResponse();
    if (shownOpen)
        ShowResponseBegan(url, get.Status());
    HopVerdict refusal = HopVerdict::Follow;
    HttpFailure why;
    const HttpOutcome outcome = get.Finish(mayFollow, &refusal, &why);
    if (!shownOpen && ResponseBegan(outcome))
        ShowResponseBegan(url, get.Status());
    ShowGetFailure(url, outcome, refusal, why);
    if (failure)
        *failure = why;
    return outcome;
}
