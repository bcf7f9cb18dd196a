// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP GET sequence shared by pages and downloads, with its status texts.
#include "fetch/HttpGet.h"

#include <cstdio>
#include <cstring>

#include "platform/Window.h"

void ShowFetchStatus(const char* url, const char* phrase)
{
    char status[512];
    std::snprintf(status, sizeof status, "%.255s%s", url, phrase);
    ActiveWindow().SetText(IDC_STATUS, status);
}

void ShowRobotsExclusion(const char* url)
{
    ShowFetchStatus(url, "はrobots.txtにより除外されました。");
}

namespace {

// Reports the GET in the status line around the receiver that takes it.
class StatusReport final : public HttpReceiver {
public:
    StatusReport(const char* url, HttpReceiver& receiver) : url_(url), receiver_(receiver) {}

    void Opening() override
    {
        ShowFetchStatus(url_, "の読み込み中です。");
        receiver_.Opening();
    }

    bool Opened(const HttpResponse& response) override
    {
        ShowFetchStatus(url_, "を読み込みました。");
        return receiver_.Opened(response);
    }

    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        return receiver_.Take(bytes, length);
    }

private:
    const char* url_;
    HttpReceiver& receiver_;
};

}  // namespace

void ShowGetFailure(const char* url, HttpOutcome outcome, bool hopRefused)
{
    if (hopRefused)
        ShowRobotsExclusion(url);
    else if (outcome == HttpCannotOpen || outcome == HttpStopped)
        ShowFetchStatus(url, "の読み込みに失敗しました。");
}

HttpOutcome RunGetSequence(const char* url, HttpReceiver& receiver, HopCheck mayFollow)
{
    StatusReport report(url, receiver);
    bool hopRefused = false;
    const HttpOutcome outcome = GetFollowingRedirects(url, report, mayFollow, &hopRefused);
    ShowGetFailure(url, outcome, hopRefused);
    return outcome;
}

int ResponseBegan(HttpOutcome outcome)
{
    return outcome == HttpDeclined || outcome == HttpCut || outcome == HttpComplete ? 1 : 0;
}

bool BufferReceiver::Opened(const HttpResponse&)
{
    length_ = 0;
    if (capacity_ > 0)
        buffer_[0] = 0;
    return true;
}

bool BufferReceiver::Take(const unsigned char* bytes, std::size_t length)
{
    const std::size_t taken = length < capacity_ - length_ ? length : capacity_ - length_;
    std::memcpy(buffer_ + length_, bytes, taken);
    length_ += taken;
    if (length_ < capacity_)
        buffer_[length_] = 0;
    return taken == length;
}
