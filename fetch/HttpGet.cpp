// The HTTP GET sequence shared by pages and downloads, with its status texts.
#include "fetch/HttpGet.h"

#include <cstdio>
#include <cstring>

#include "platform/Window.h"
#include "textutil/ShowError.h"

namespace {

void ShowFetchStatus(const char* url, const char* phrase)
{
    char status[512];
    std::snprintf(status, sizeof status, "%.255s%s", url, phrase);
    ActiveWindow().SetText(IDC_STATUS, status);
}

// Reports the GET in the status line and clears the buffer once the response has begun.
class StatusReport final : public HttpProgress {
public:
    StatusReport(const char* url, unsigned char* buffer) : url_(url), buffer_(buffer) {}

    void Opening() override { ShowFetchStatus(url_, "の読み込み中です。"); }

    void Opened() override
    {
        ShowFetchStatus(url_, "を読み込みました。");
        std::memset(buffer_, 0, PageBufferSize);
    }

private:
    const char* url_;
    unsigned char* buffer_;
};

}  // namespace

HttpOutcome RunGetSequence(const char* url, unsigned char* buffer, unsigned int* count)
{
    StatusReport report(url, buffer);
    const HttpOutcome outcome = PerformGet(url, buffer, PageBufferSize, count, report);
    if (outcome == HttpCannotOpen)
        ShowFetchStatus(url, "の読み込みに失敗しました。");
    return outcome;
}

int HttpGet(const char* url, unsigned char* buffer, unsigned int* count)
{
    *count = 0;
    const HttpOutcome outcome = RunGetSequence(url, buffer, count);
    if (outcome == HttpClientUnavailable)
        ActiveWindow().ShowMessage(ErrorText(104));
    return outcome == HttpDelivered ? 1 : 0;
}
