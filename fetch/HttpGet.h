// SPDX-License-Identifier: GPL-3.0-or-later
// The one HTTP GET sequence that pages and downloads share, with its status texts.
#pragma once

#include <cstddef>

#include "fetch/RedirectChain.h"
#include "platform/HttpClient.h"

// Bytes a page fetch reads at most: the size of the PageBuffer. An index page of several
// thousand links runs past a megabyte.
constexpr unsigned int PageBufferSize = 4u << 20;

// GETs url into receiver, redirects followed while mayFollow allows their hops
// (GetFollowingRedirects), showing in the status line the URL followed by "の読み込み中です。"
// before it is opened, then "を読み込みました。" once the final response has begun
// (ShowResponseBegan), the failure (ShowFetchFailure) when none began or a stop ended the
// GET, or what the refusal of a hop by mayFollow says (ShowGetFailure). A failure's cause
// goes to *failure when it is not null.
HttpOutcome RunGetSequence(const char* url, HttpReceiver& receiver, HopCheck mayFollow,
                           HttpFailure* failure = nullptr);

// Shows url (its host in the script it was written in: UrlForDisplay) followed by phrase in
// the status line.
void ShowFetchStatus(const char* url, const char* phrase);
// Shows that the response to url has begun: "を読み込みました。", and its status after it
// unless 2xx: "を読み込みました。（HTTP 404）".
void ShowResponseBegan(const char* url, long status);
// Shows that url could not be read, and why: "の読み込みに失敗しました。（接続できません）";
// with no cause (a stop) the phrase alone.
void ShowFetchFailure(const char* url, const HttpFailure& failure);
// Shows that robots.txt excludes url.
void ShowRobotsExclusion(const char* url);
// The last status text of a GET of url that ended with outcome, when it failed: for a hop
// refused, "はrobots.txtにより除外されました。" or "の転送先は探索済みです。", else the failure
// with its cause when no response began.
void ShowGetFailure(const char* url, HttpOutcome outcome, HopVerdict refusal, const HttpFailure& failure);

// 1 when a response began: the body, whole or not, is what the receiver took.
int ResponseBegan(HttpOutcome outcome);

// Takes the first capacity bytes of a body into a buffer, from its start when the response
// begins, and declines the rest. A NUL follows the bytes taken while there is room for it;
// the rest of the buffer is left as it was, so a large buffer costs nothing for a small body.
class BufferReceiver : public HttpReceiver {
public:
    BufferReceiver(unsigned char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void Opening() override {}
    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;

    std::size_t Length() const { return length_; }

private:
    unsigned char* const buffer_;
    const std::size_t capacity_;
    std::size_t length_ = 0;
};
