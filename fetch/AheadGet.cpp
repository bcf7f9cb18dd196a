// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/AheadGet.h"

#include <chrono>

#include "fetch/HttpGet.h"

namespace {

constexpr int ResponsePollMilliseconds = 2;

}  // namespace

bool AheadGet::BeganSignal::Opened(const HttpResponse& response)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        began = true;
        status = response.status;
    }
    changed.notify_all();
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

// A response that begins is told at once; a request that ends without one (a failure, a
// redirect) is noticed within ResponsePollMilliseconds.
bool AheadGet::WaitForResponse()
{
    std::unique_lock<std::mutex> guard(signal_.lock);
    while (!signal_.began) {
        if (!transfer_ || WaitForGet(transfer_, 0))
            return signal_.began;
        signal_.changed.wait_for(guard, std::chrono::milliseconds(ResponsePollMilliseconds));
    }
    return true;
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

long AheadGet::Status()
{
    std::lock_guard<std::mutex> guard(signal_.lock);
    return signal_.status;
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

bool HeldResponse::Opened(const HttpResponse& response)
{
    status_ = response.status;
    finalUrl_ = response.finalUrl;
    contentType_ = response.contentType;
    location_ = response.location;
    disposition_ = response.contentDisposition;
    refresh_ = response.refresh;
    body_.clear();
    return true;
}

bool HeldResponse::Take(const unsigned char* bytes, std::size_t length)
{
    const std::size_t room = capacity_ - body_.size();
    const std::size_t taken = length < room ? length : room;
    body_.insert(body_.end(), bytes, bytes + taken);
    return taken == length;
}

HttpOutcome HeldResponse::HandOn(HttpReceiver& receiver, HttpOutcome outcome) const
{
    if (!ResponseBegan(outcome))
        return outcome;
    const HttpResponse response = {status_, finalUrl_.c_str(), contentType_.c_str(), location_.c_str(),
                                   disposition_.c_str(), refresh_.c_str()};
    if (!receiver.Opened(response))
        return HttpDeclined;
    if (!body_.empty() && !receiver.Take(body_.data(), body_.size()))
        return HttpDeclined;
    return outcome;
}
