// Fetching a page into PageBuffer and showing its text.
#include "crawler/PageFetch.h"

#include <string>

#include "platform/Window.h"
#include "textutil/ShowError.h"

char PageBuffer[PageBufferSize];
unsigned int PageLength = 0;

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
