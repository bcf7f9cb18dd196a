// Fetching a page into PageBuffer and showing its text.
#include "crawler/PageFetch.h"

#include <cstring>
#include <string>

#include "crawler/RobotsCheck.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

char PageBuffer[PageBufferSize];
unsigned int PageLength = 0;
char PageUrl[256];
char PageContentType[256];

namespace {

void CopyIfItFits(const char* text, char* destination)
{
    const std::size_t length = std::strlen(text);
    if (length > 255)
        return;
    std::memcpy(destination, text, length + 1);
}

// The page buffer, and where the page came from.
class PageReceiver final : public BufferReceiver {
public:
    PageReceiver() : BufferReceiver(reinterpret_cast<unsigned char*>(PageBuffer), PageBufferSize) {}

    bool Opened(const HttpResponse& response) override
    {
        CopyIfItFits(response.finalUrl, PageUrl);
        CopyIfItFits(response.contentType, PageContentType);
        return BufferReceiver::Opened(response);
    }
};

}  // namespace

HttpOutcome FetchPage(const char* url)
{
    PageUrl[0] = '\0';
    PageContentType[0] = '\0';
    PageReceiver receiver;
    const HttpOutcome outcome = RunGetSequence(url, receiver, RobotsPermit);
    // A failed fetch presents an empty page, so the previous page is not scanned again.
    PageLength = ResponseBegan(outcome) ? static_cast<unsigned int>(receiver.Length()) : 0;
    if (outcome == HttpClientUnavailable)
        ShowError(104);
    if (!ResponseBegan(outcome)) {
        PageUrl[0] = '\0';
        PageContentType[0] = '\0';
        return outcome;
    }
    PageBuffer[PageBufferSize - 1] = 0;
    ActiveWindow().SetText(IDC_PAGE_TEXT, std::string(PageBuffer));
    return outcome;
}
