// Link extraction over the fetched page: every link a browser follows, in page order.
// MIDI links are downloaded, once a run, and catalogued; links to pages are offered to the
// stock list. The page ends with the stock list's sort and the heap check.
#include "crawler/LinkExtract.h"

#include <mcheck.h>

#include <cstdlib>
#include <string>

#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/PageFetch.h"
#include "crawler/ResolvedLinks.h"
#include "crawler/RobotsCheck.h"
#include "crawler/SearchLoop.h"
#include "crawler/UrlKey.h"
#include "crawler/UrlPolicy.h"
#include "crawler/UrlResolve.h"
#include "platform/Window.h"

namespace {

// Links and frames lead to pages; a page's sounds (bgsound, embed, audio, source) do not.
bool LeadsToAPage(LinkKind kind)
{
    return kind == LinkKind::Anchor || kind == LinkKind::Area || kind == LinkKind::Frame ||
           kind == LinkKind::Iframe;
}

void ShowNewSong(const char* title)
{
    ActiveWindow().AddListLine(IDC_FOUND_LIST, title);
    ActiveWindow().SetText(IDC_FOUND_COUNT, std::to_string(FoundCount.load()));
}

// A MIDI link is never queued as a page. After a stop request none is downloaded (nor
// counted as met, so a later search fetches it); nor is one the directory could not take.
// 0, or the errno of a song the directory could not take.
int CollectMidiLink(const ResolvedLink& link, const char* key)
{
    if (g_searching.load() != 1 || !MeetMidiLink(key) || !RobotsAllow(link.url))
        return 0;
    int number = 0;
    const SongSave kept = DownloadMidi(link.url, key, link.title, &number, RobotsPermit);
    if (kept.result == SongSave::Saved)
        ShowNewSong(link.title);
    if (kept.result != SongSave::StorageFailed)
        return 0;
    ForgetMidiLink(key);
    return kept.error;
}

}  // namespace

int ProcessPage()
{
    const int length = static_cast<int>(PageLength);
    ResolvedLinkReader reader(PageUrl[0] ? PageUrl : CurrentRequest, PageBuffer, length,
                              CharsetOfPage(PageContentType, PageBuffer, length));
    ResolvedLink link;
    char key[TextBufferSize];
    int storageError = 0;
    while (storageError == 0 && reader.Next(&link)) {
        if (link.kind == LinkKind::Base) {
            ComputeBaseDirectory(link.url);
            continue;
        }
        UrlKey(link.url, key);
        if (IsMidiLink(key))
            storageError = CollectMidiLink(link, key);
        else if (LeadsToAPage(link.kind))
            AddStock(link.url);
    }
    SortStock();
    CheckHeap();
    return storageError;
}

// glibc checks its heap only when malloc checking is active (mcheck, or the debug malloc
// library preloaded); a damaged heap is then reported by glibc itself, which ends the
// process. A consistent heap, or no active checking, shows nothing.
void CheckHeap()
{
    void* probe = std::malloc(100);
    std::free(probe);
    mcheck_check_all();
}
