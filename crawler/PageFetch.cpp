// The HTTP GET sequence shared by pages and downloads, with its status texts.
#include "crawler/PageFetch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/HttpClient.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

char PageBuffer[PageBufferSize];
unsigned int PageLength = 0;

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

HttpOutcome RunGetSequence(const char* url, unsigned char* buffer, unsigned int* count)
{
    StatusReport report(url, buffer);
    const HttpOutcome outcome = PerformGet(url, buffer, PageBufferSize, count, report);
    if (outcome == HttpCannotOpen)
        ShowFetchStatus(url, "の読み込みに失敗しました。");
    return outcome;
}

}  // namespace

void FetchPage(const char* url)
{
    unsigned int count = 0;
    const HttpOutcome outcome =
        RunGetSequence(url, reinterpret_cast<unsigned char*>(PageBuffer), &count);
    // A failed fetch presents an empty page, so the previous page is not scanned again.
    PageLength = count;
    if (outcome == HttpClientUnavailable)
        ShowError(104);
    if (outcome != HttpDelivered)
        return;
    PageBuffer[PageBufferSize - 1] = 0;
    ActiveWindow().SetText(IDC_PAGE_TEXT, std::string(PageBuffer));
}

int HttpGet(const char* url, unsigned char* buffer, unsigned int* count)
{
    *count = 0;
    const HttpOutcome outcome = RunGetSequence(url, buffer, count);
    if (outcome == HttpClientUnavailable)
        ActiveWindow().ShowMessage(ErrorText(104));
    return outcome == HttpDelivered ? 1 : 0;
}
