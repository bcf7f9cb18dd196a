// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/RedirectChain.h"

#include <cstring>
#include <memory>

#include "textutil/UrlReference.h"

namespace {

// A redirect's body is read and dropped, so that its connection can serve the next hop,
// unless it runs past this: a redirect says what it has to say in a few hundred bytes.
constexpr std::size_t MostRedirectBodyBytes = 65536;

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

RedirectHop::RedirectHop(const char* url, bool first, HttpReceiver& receiver)
    : url_(url), first_(first), receiver_(receiver)
{
}

void RedirectHop::Opening()
{
    if (first_)
        receiver_.Opening();
}

bool RedirectHop::Opened(const HttpResponse& response)
{
    if (!IsRedirectStatus(response.status) || response.location[0] == '\0') {
        // The hop's URL as it was asked for, its bytes as written; the client's is the one
        // it sent, percent-encoded.
        HttpResponse final = response;
        final.finalUrl = url_.c_str();
        return receiver_.Opened(final);
    }
    redirected_ = true;
    targetValid_ = ResolveUrl(url_.c_str(), response.location,
                              static_cast<int>(std::strlen(response.location)), target_) == 1;
    return targetValid_;
}

bool RedirectHop::Take(const unsigned char* bytes, std::size_t length)
{
    if (!redirected_)
        return receiver_.Take(bytes, length);
    droppedBytes_ += length;
    return droppedBytes_ <= MostRedirectBodyBytes;
}

HttpOutcome GetFollowingRedirects(const char* url, HttpReceiver& receiver, HopCheck mayFollow,
                                  HopVerdict* refusal, HttpFailure* failure)
{
    const HttpChainStart start = std::chrono::steady_clock::now();
    RedirectHop first(url, true, receiver);
    HttpFailure chainFailure;
    const HttpOutcome firstOutcome = PerformGet(url, first, HttpChainStart(), &chainFailure);
    const HttpOutcome outcome =
        FollowRedirects(first, firstOutcome, start, receiver, mayFollow, refusal, &chainFailure);
    if (failure)
        *failure = chainFailure;
    return outcome;
}

HttpOutcome FollowRedirects(const RedirectHop& firstHop, HttpOutcome firstOutcome, HttpChainStart start,
                            HttpReceiver& receiver, HopCheck mayFollow, HopVerdict* refusal,
                            HttpFailure* failure)
{
    if (refusal)
        *refusal = HopVerdict::Follow;
    std::vector<std::string> requested{firstHop.Url()};
    std::unique_ptr<RedirectHop> hops[2];   // the hop being requested and the one before
    const RedirectHop* hop = &firstHop;
    HttpOutcome outcome = firstOutcome;
    for (int redirects = 0;; ++redirects) {
        if (!hop->Redirected())
            return outcome;
        *failure = {};
        if (!hop->TargetValid()) {
            failure->cause = HttpCause::BadRedirect;
            return HttpCannotOpen;
        }
        if (redirects == MostRedirects) {
            failure->cause = HttpCause::TooManyRedirects;
            return HttpCannotOpen;
        }
        const HopVerdict verdict = mayFollow ? mayFollow(hop->Target(), requested) : HopVerdict::Follow;
        if (verdict != HopVerdict::Follow) {
            *refusal = verdict;
            return HttpCannotOpen;
        }
        std::unique_ptr<RedirectHop>& next = hops[redirects % 2];
        next = std::make_unique<RedirectHop>(hop->Target(), false, receiver);
        requested.emplace_back(next->Url());
        outcome = PerformGet(next->Url(), *next, start, failure);
        hop = next.get();
    }
}
