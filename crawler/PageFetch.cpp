// SPDX-License-Identifier: GPL-3.0-or-later
// Fetching a page into PageBuffer and showing its text.
#include "crawler/PageFetch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "crawler/CrawlLists.h"
#include "crawler/PageBodies.h"
#include "crawler/RedirectHops.h"
#include "crawler/SongAnswer.h"
#include "fetch/HeldFetches.h"
#include "platform/Window.h"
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
        status_ = response.status;
        BufferReceiver::Opened(response);
        return !IsSongByHeaders(response, songName) || BecomeSong(nullptr, 0);
    }

    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        if (song)
            return song->body.Take(bytes, length);
        if (bodyTest_.Result() == MidiBodyTest::Undecided &&
            bodyTest_.Read(bytes, length) == MidiBodyTest::Starts)
            return BecomeSong(bytes, length);
        return BufferReceiver::Take(bytes, length);
    }

    std::optional<SongAnswerFile> song;
    char songName[TextBufferSize] = {};

private:
    // The bytes the page buffer took so far, then these, are the song's first.
    bool BecomeSong(const unsigned char* bytes, std::size_t length)
    {
        song.emplace();
        const HttpResponse response{status_, "", "", "", ""};
        MidiBodyFile& body = song->body;
        return body.Opened(response) &&
               body.Take(reinterpret_cast<const unsigned char*>(PageBuffer), Length()) &&
               body.Take(bytes, length);
    }

    long status_ = 0;
    MidiBodyTest bodyTest_;
};

// A page fetched ahead is taken as it came, with the status texts of a fetch made now.
HttpOutcome TakeHeldPage(HeldFetch& held, HttpReceiver& receiver, HttpFailure* failure)
{
    receiver.Opening();
    return held.body.HandOn(receiver, TakeAheadGet(held.get, CheckSearchHop, failure));
}

}  // namespace

HttpOutcome FetchPage(const char* url, const char* linkTitle, PageCharset titleCharset)
{
    PageUrl[0] = '\0';
    PageContentType[0] = '\0';
    PageRefresh[0] = '\0';
    PageReceiver receiver;
    const std::unique_ptr<HeldFetch> held = TakeHeldFetch(url, HeldFetch::Page);
    HttpFailure failure;
    const HttpOutcome outcome = held ? TakeHeldPage(*held, receiver, &failure)
                                     : RunGetSequence(url, receiver, CheckSearchHop, &failure);
    bytesWritten = std::max(bytesWritten, receiver.Length());
    if (ResponseBegan(outcome))
        PagesAnswered.fetch_add(1);
    PageSongStorageError = 0;
    if (receiver.song) {
        const SongSave kept = KeepSongAnswer(url, {linkTitle, titleCharset}, receiver.songName, *receiver.song, outcome, failure);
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
}

// Without the NUL that ends a full buffer.
bool PageBodyIsNew()
{
    const unsigned int length = PageLength < PageBufferSize ? PageLength : PageBufferSize - 1;
    return MeetPageBody(PageBuffer, length, PageUrl[0] ? PageUrl : CurrentRequest);
}
