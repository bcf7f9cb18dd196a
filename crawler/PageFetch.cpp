// SPDX-License-Identifier: GPL-3.0-or-later
// Fetching a page into PageBuffer and showing its text.
#include "crawler/PageFetch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "crawler/CrawlLists.h"
#include "crawler/HeldPage.h"
#include "crawler/PageBodies.h"
#include "crawler/RedirectHops.h"
#include "crawler/SongAnswer.h"
#include "crawler/page/ArchiveInserts.h"
#include "platform/Window.h"
#include "textutil/CaptureUrl.h"
#include "textutil/ShowError.h"

char PageBuffer[PageBufferSize];
unsigned int PageLength = 0;
char PageUrl[256];
char PageContentType[256];
char PageRefresh[1024];
int PageSongStorageError = 0;
std::atomic<int> PagesAnswered{0};

namespace {

template <std::size_t Size>
void CopyIfItFits(const char* text, char (&destination)[Size])
{
    const std::size_t length = std::strlen(text);
    if (length >= Size)
        return;
    std::memcpy(destination, text, length + 1);
}

// The bytes of the page buffer a fetch has written since it was last cleared.
std::size_t bytesWritten = 0;

// The page buffer holds length bytes now, the bytes of the page before cleared.
void ClearPageBufferFor(std::size_t length)
{
    std::memset(PageBuffer, 0, bytesWritten);
    bytesWritten = length;
}

void ShowPageText()
{
    PageBuffer[PageBufferSize - 1] = 0;
    ActiveWindow().SetText(IDC_PAGE_TEXT, std::string(PageBuffer));
}

// A capture in a web archive, as requested or after redirects, is read without the
// archive's own blocks, once it is shown as it came.
void CutArchiveInsertsOfCapture(const char* requested)
{
    Capture capture;
    if (SplitCapture(PageUrl, &capture) || (requested && SplitCapture(requested, &capture)))
        PageLength = static_cast<unsigned int>(CutArchiveInserts(PageBuffer, PageLength));
}

// The page buffer, and where the page came from. The bytes of the page before are cleared,
// not the whole buffer: most pages are far smaller than it. An answer that its headers or
// first bytes show to be a song goes on into a song's temporary file instead.
class PageReceiver final : public BufferReceiver {
public:
    PageReceiver() : BufferReceiver(reinterpret_cast<unsigned char*>(PageBuffer), PageBufferSize) {}

    bool Opened(const HttpResponse& response) override
    {
        CopyIfItFits(response.finalUrl, PageUrl);
        CopyIfItFits(response.contentType, PageContentType);
        CopyIfItFits(response.refresh, PageRefresh);
        ClearPageBufferFor(0);
        BufferReceiver::Opened(response);
        return answer.Opened(response);
    }

    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        switch (answer.Take(reinterpret_cast<const unsigned char*>(PageBuffer), Length(), bytes, length)) {
        case SongAnswerSwitch::ToPage: return BufferReceiver::Take(bytes, length);
        case SongAnswerSwitch::ToSong: return true;
        case SongAnswerSwitch::Refused: break;
        }
        return false;
    }

    SongAnswerSwitch answer;
};

// A page fetched ahead is taken as it came, with the status texts of a fetch made now; a
// page goes on into the page buffer, a song answer stays where it is, in *answer.
HttpOutcome TakeHeldAnswer(HeldFetch& held, PageReceiver& receiver, SongAnswerSwitch** answer, HttpFailure* failure)
{
    receiver.Opening();
    const HttpOutcome outcome = TakeAheadGet(held.get, CheckSearchHop, failure);
    HeldPage& page = HeldPageOf(held);
    if (page.answer.song) {
        *answer = &page.answer;
        return outcome;
    }
    return page.HandOn(receiver, outcome);
}

}  // namespace

HttpOutcome FetchPage(const char* url, const char* linkTitle)
{
    PageUrl[0] = '\0';
    PageContentType[0] = '\0';
    PageRefresh[0] = '\0';
    PageReceiver receiver;
    SongAnswerSwitch* answer = &receiver.answer;
    const std::unique_ptr<HeldFetch> held = TakeHeldPage(url);
    HttpFailure failure;
    const HttpOutcome outcome = held ? TakeHeldAnswer(*held, receiver, &answer, &failure)
                                     : RunGetSequence(url, receiver, CheckSearchHop, &failure);
    bytesWritten = std::max(bytesWritten, receiver.Length());
    if (ResponseBegan(outcome))
        PagesAnswered.fetch_add(1);
    PageSongStorageError = 0;
    if (answer->song) {
        const SongSave kept = KeepSongAnswer(url, linkTitle, answer->songName, *answer->song, outcome, failure);
        if (kept.result == SongSave::StorageFailed)
            PageSongStorageError = kept.error;
        PageLength = 0;
        PageUrl[0] = '\0';
        PageContentType[0] = '\0';
        PageRefresh[0] = '\0';
        return outcome;
    }
    // A failed fetch presents an empty page, so the previous page is not scanned again.
    PageLength = ResponseBegan(outcome) ? static_cast<unsigned int>(receiver.Length()) : 0;
    if (outcome == HttpClientUnavailable)
        ShowError(104);
    if (!ResponseBegan(outcome)) {
        PageUrl[0] = '\0';
        PageContentType[0] = '\0';
        PageRefresh[0] = '\0';
        return outcome;
    }
    ShowPageText();
    CutArchiveInsertsOfCapture(url);
    return outcome;
}

void TakePageAnswer(const PageAnswer& answer)
{
    const std::size_t length = std::min<std::size_t>(answer.body.size(), PageBufferSize);
    ClearPageBufferFor(length);
    std::memcpy(PageBuffer, answer.body.data(), length);
    if (length < PageBufferSize)
        PageBuffer[length] = 0;
    PageLength = static_cast<unsigned int>(length);
    PageUrl[0] = '\0';
    PageContentType[0] = '\0';
    PageRefresh[0] = '\0';
    CopyIfItFits(answer.finalUrl.c_str(), PageUrl);
    CopyIfItFits(answer.contentType.c_str(), PageContentType);
    CopyIfItFits(answer.refresh.c_str(), PageRefresh);
    ShowPageText();
    CutArchiveInsertsOfCapture(nullptr);
}

// Without the NUL that ends a full buffer.
bool PageBodyIsNew()
{
    const unsigned int length = PageLength < PageBufferSize ? PageLength : PageBufferSize - 1;
    return MeetPageBody(PageBuffer, length, PageUrl[0] ? PageUrl : CurrentRequest);
}
