#include "fetch/RedirectChain.h"

#include <cstring>

#include "textutil/UrlReference.h"

namespace {

// A redirect's body is read and dropped, so that its connection can serve the next hop,
// unless it runs past this: a redirect says what it has to say in a few hundred bytes.
constexpr std::size_t MostRedirectBodyBytes = 65536;

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One hop's GET: a redirect stays here, with its target; any other response goes on to the
// chain's receiver.
class HopReceiver final : public HttpReceiver {
public:
    HopReceiver(const char* url, bool first, HttpReceiver& receiver, char* target)
        : url_(url), first_(first), receiver_(receiver), target_(target)
    {
    }

    void Opening() override
    {
        if (first_)
            receiver_.Opening();
    }

    bool Opened(const HttpResponse& response) override
    {
        if (!IsRedirectStatus(response.status) || response.location[0] == '\0')
            return receiver_.Opened(response);
        redirected_ = true;
        targetValid_ = ResolveUrl(url_, response.location,
                                  static_cast<int>(std::strlen(response.location)), target_) == 1;
        return targetValid_;
    }

    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        if (!redirected_)
            return receiver_.Take(bytes, length);
        droppedBytes_ += length;
        return droppedBytes_ <= MostRedirectBodyBytes;
    }

    bool Redirected() const { return redirected_; }
    bool TargetValid() const { return targetValid_; }

private:
    const char* const url_;
    const bool first_;
    HttpReceiver& receiver_;
    char* const target_;
    bool redirected_ = false;
    bool targetValid_ = false;
    std::size_t droppedBytes_ = 0;
};

}  // namespace

HttpOutcome GetFollowingRedirects(const char* url, HttpReceiver& receiver, HopCheck mayFollow,
                                  bool* hopRefused)
{
    if (hopRefused)
        *hopRefused = false;
    const HttpChainStart start = std::chrono::steady_clock::now();
    char hops[2][256];   // the hop being requested and the one it redirects to
    const char* hop = url;
    for (int redirects = 0;; ++redirects) {
        char* target = hops[redirects % 2];
        HopReceiver hopReceiver(hop, redirects == 0, receiver, target);
        const HttpOutcome outcome = PerformGet(hop, hopReceiver, redirects == 0 ? HttpChainStart() : start);
        if (!hopReceiver.Redirected())
            return outcome;
        if (!hopReceiver.TargetValid() || redirects == MostRedirects)
            return HttpCannotOpen;
        if (mayFollow && !mayFollow(target)) {
            *hopRefused = true;
            return HttpCannotOpen;
        }
        hop = target;
    }
}
