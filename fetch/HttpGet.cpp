// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP GET sequence shared by pages and downloads, with its status texts.
#include "fetch/HttpGet.h"

#include <cstdio>
#include <cstring>

#include "platform/Window.h"
#include "textutil/PageCharset.h"
#include "textutil/TextScan.h"
#include "textutil/UrlDisplay.h"

// The URL's first 255 bytes, as the lists hold it, cut between two characters, its host as it
// was written.
void ShowFetchStatus(const char* url, const char* phrase)
{
    char written[TextBufferSize];
    const int length = WholeCharacterPrefix(url, static_cast<int>(std::strlen(url)), TextBufferSize - 1,
                                            PageCharset::Utf8);
    std::memcpy(written, url, static_cast<std::size_t>(length));
    written[length] = '\0';
    ActiveWindow().SetText(IDC_STATUS, UrlForDisplay(written) + phrase);
}

void ShowRobotsExclusion(const char* url)
{
    ShowFetchStatus(url, "はrobots.txtにより除外されました。");
}

void ShowResponseBegan(const char* url, long status)
{
    char phrase[64];
    if (status >= 200 && status <= 299)
        std::snprintf(phrase, sizeof phrase, "を読み込みました。");
    else
        std::snprintf(phrase, sizeof phrase, "を読み込みました。（HTTP %ld）", status);
    ShowFetchStatus(url, phrase);
}

namespace {

// The cause's words in the status line; null for one libcurl's own text names.
const char* CauseText(HttpCause cause)
{
    switch (cause) {
    case HttpCause::None: return "";
    case HttpCause::NameNotResolved: return "（名前を解決できません）";
    case HttpCause::CannotConnect: return "（接続できません）";
    case HttpCause::TimedOut: return "（時間切れです）";
    case HttpCause::Certificate: return "（証明書を確認できません）";
    case HttpCause::ConnectionCut: return "（通信が途中で切れました）";
    case HttpCause::TooManyRedirects: return "（転送が多すぎます）";
    case HttpCause::BadRedirect: return "（転送先を読み込めません）";
    case HttpCause::Other: break;
    }
    return nullptr;
}

}  // namespace

void ShowFetchFailure(const char* url, const HttpFailure& failure)
{
    char phrase[256];
    const char* cause = CauseText(failure.cause);
    if (cause)
        std::snprintf(phrase, sizeof phrase, "の読み込みに失敗しました。%s", cause);
    else
        std::snprintf(phrase, sizeof phrase, "の読み込みに失敗しました。（通信に失敗しました: %.160s）",
                      failure.detail);
    ShowFetchStatus(url, phrase);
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
        ShowResponseBegan(url_, response.status);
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

// A stop has no cause.
void ShowGetFailure(const char* url, HttpOutcome outcome, HopVerdict refusal, const HttpFailure& failure)
{
    if (refusal == HopVerdict::Excluded)
        ShowRobotsExclusion(url);
    else if (refusal == HopVerdict::AlreadyRead)
        ShowFetchStatus(url, "の転送先は探索済みです。");
    else if (outcome == HttpCannotOpen || outcome == HttpStopped)
        ShowFetchFailure(url, failure);
}

HttpOutcome RunGetSequence(const char* url, HttpReceiver& receiver, HopCheck mayFollow, HttpFailure* failure)
{
    StatusReport report(url, receiver);
    HopVerdict refusal = HopVerdict::Follow;
    HttpFailure why;
    const HttpOutcome outcome = GetFollowingRedirects(url, report, mayFollow, &refusal, &why);
    ShowGetFailure(url, outcome, refusal, why);
    if (failure)
        *failure = why;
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
