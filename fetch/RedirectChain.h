// SPDX-License-Identifier: GPL-3.0-or-later
// A GET that follows redirects itself, one GET per hop, so that each hop can be asked about
// before it is requested.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

// Redirects followed at most; the next one fails the GET.
constexpr int MostRedirects = 10;

// What a chain's check says of a redirect's next hop.
enum class HopVerdict {
    Follow,
    Excluded,      // robots.txt excludes it
    AlreadyRead,   // what it leads to was read before
};

// Whether the GET may go on to url, the normal form of a redirect's target; asked before
// that hop's request. requested holds the URLs the chain has asked for so far, the first
// one first.
using HopCheck = HopVerdict (*)(const char* url, const std::vector<std::string>& requested);

// GETs url and follows the redirects it answers with (301, 302, 303, 307 and 308 with a
// Location, resolved against the hop's URL, fragment cut) until a response that is none:
// that one, and only that one, reaches receiver, whose Opening comes once, before the
// first GET. The chain ends 120 s after its first GET began. An 11th redirect, or a
// Location that does not resolve to an http or https URL of at most 255 bytes, ends it as
// HttpCannotOpen; so does a hop that mayFollow refuses (null allows every hop), with its
// verdict in *refusal (Follow when none was refused; refusal may be null when mayFollow
// is). The cause of a failure, the failing hop's or the chain's own, goes to *failure when
// it is not null.
HttpOutcome GetFollowingRedirects(const char* url, HttpReceiver& receiver, HopCheck mayFollow,
                                  HopVerdict* refusal, HttpFailure* failure = nullptr);

// One hop's GET: a redirect stays here, with its target resolved against the hop's URL;
// any other response goes on to the chain's receiver, its finalUrl the hop's URL as written.
class RedirectHop final : public HttpReceiver {
public:
    RedirectHop(const char* url, bool first, HttpReceiver& receiver);

    void Opening() override;
    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;

    const char* Url() const { return url_.c_str(); }
    bool Redirected() const { return redirected_; }
    bool TargetValid() const { return targetValid_; }
    const char* Target() const { return target_; }

private:
    const std::string url_;
    const bool first_;
    HttpReceiver& receiver_;
    char target_[256] = {};
    bool redirected_ = false;
    bool targetValid_ = false;
    std::size_t droppedBytes_ = 0;
};

// Goes on with a chain whose first hop (its GET ended with firstOutcome) may have
// redirected, as GetFollowingRedirects does after its first GET; start is the chain's.
// *failure holds the first hop's failure on entry, and the chain's on return.
HttpOutcome FollowRedirects(const RedirectHop& firstHop, HttpOutcome firstOutcome, HttpChainStart start,
                            HttpReceiver& receiver, HopCheck mayFollow, HopVerdict* refusal,
                            HttpFailure* failure);
