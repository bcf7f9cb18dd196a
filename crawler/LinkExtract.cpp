// Link extraction over the fetched page: anchor links first (downloads, catalogue, stock),
// then frame links (stock only), then the page's sort and heap check.
#include "crawler/LinkExtract.h"

#include <mcheck.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/PageFetch.h"
#include "crawler/SearchLoop.h"
#include "crawler/UrlPolicy.h"
#include "crawler/UrlResolve.h"
#include "platform/Window.h"
#include "textutil/TextScan.h"

namespace {

const char* const anchorStarts[] = {"HREF=\"", "href=\""};
const char* const frameStarts[] = {"FRAME SRC=\"", "frame src=\""};
const char* const linkEnd[] = {"\""};
const char* const tagEnd[] = {">"};
const char* const textEnd[] = {"<"};
const char* const mailMarkers[] = {"mailto:", "Mailto:", "MAILTO:"};

constexpr int AnchorStartLength = 6;
constexpr int FrameStartLength = 11;

// Copies the link value starting at start into link; false when it has no closing quote.
bool CopyLinkValue(int start, int length, char* link)
{
    int quote = 0;
    if (!FindFirstOf(start, length, &quote, linkEnd, 1, PageBuffer))
        return false;
    CopyRange(start, quote - 1, PageBuffer, link);
    return true;
}

bool ResolveAgainstPage(const char* link, char* url)
{
    return ResolveUrl(CurrentUrl, link, static_cast<int>(std::strlen(link)), url) == 1;
}

// The catalogue steps of a link downloaded under number. Returns where the next anchor
// search starts: the anchor's ">" when there is one, else the link's first character.
int CatalogueDownload(const char* link, int number, int start, int length)
{
    char title[TextBufferSize] = "";
    int tagClose = 0;
    int next = start;
    if (FindFirstOf(start, length, &tagClose, tagEnd, 1, PageBuffer)) {
        next = tagClose;
        int textClose = 0;
        if (FindFirstOf(tagClose, length, &textClose, textEnd, 1, PageBuffer))
            CopyRange(tagClose + 1, textClose - 1, PageBuffer, title);
    }
    AppendDownloadList(number, title, link);
    AddFound(number, link, title);
    ActiveWindow().AddListLine(IDC_FOUND_LIST, title);
    ActiveWindow().SetText(IDC_FOUND_COUNT, std::to_string(FoundCount.load()));
    return next;
}

// After a stop request the page's anchor links are still offered to the stock list, but
// no more of them is downloaded.
void ProcessAnchorLinks(int length)
{
    int found = 0;
    if (!FindFirstOf(0, length, &found, anchorStarts, 2, PageBuffer))
        return;
    for (;;) {
        int start = found + AnchorStartLength;
        char link[TextBufferSize];
        if (!CopyLinkValue(start, length, link))
            return;
        char url[TextBufferSize];
        if (!IsMailLink(link) && ResolveAgainstPage(link, url)) {
            int number = 0;
            if (g_searching.load() == 1 && DownloadMidi(url, &number))
                start = CatalogueDownload(url, number, start, length);
            AddStock(url);
        }
        if (!FindFirstOf(start, length, &found, anchorStarts, 2, PageBuffer))
            return;
    }
}

// Every frame link of the page is queued, whether or not a stop has been asked for.
void ProcessFrameLinks(int length)
{
    int found = 0;
    if (!FindFirstOf(0, length, &found, frameStarts, 2, PageBuffer))
        return;
    for (;;) {
        const int start = found + FrameStartLength;
        char link[TextBufferSize];
        if (!CopyLinkValue(start, length, link))
            return;
        char url[TextBufferSize];
        if (ResolveAgainstPage(link, url))
            AddStock(url);
        if (!FindFirstOf(start, length, &found, frameStarts, 2, PageBuffer))
            return;
    }
}

}  // namespace

void ProcessPage()
{
    const int length = static_cast<int>(PageLength);
    ProcessAnchorLinks(length);
    ProcessFrameLinks(length);
    SortStock();
    CheckHeap();
}

int IsMailLink(const char* link)
{
    return ContainsAny(mailMarkers, link);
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
