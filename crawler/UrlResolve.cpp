#include "crawler/UrlResolve.h"

#include <cstring>

#include "crawler/CrawlLists.h"
#include "textutil/TextScan.h"

char BaseDirectory[256];

namespace {

const char* const AbsoluteLinkMarkers[] = {"http://", "HTTP://", "https://", "HTTPS://"};
const char* const FileMarkers[] = {".mid", ".MID", ".htm", ".HTM", ".html", ".HTML"};
const char* const PageNameMarkers[] = {".htm", ".html", ".HTM", ".HTML", "?"};
const char* const Separator[] = {"/"};
const char* const Fragment[] = {"#"};
const char* const ParentSegment[] = {"/.."};
const char* const CurrentSegment[] = {"/./"};

template <int Count>
int FindInText(const char* const (&patterns)[Count], const char* text, int* position)
{
    return FindFirstOf(0, static_cast<int>(std::strlen(text)), position, patterns, Count, text);
}

// Index of the last "/" before position, or -1.
int LastSlashBefore(const char* text, int position)
{
    int i = position - 1;
    while (i >= 0 && text[i] != '/')
        --i;
    return i;
}

// Removes the bytes [from, to) of text, closing the gap.
void RemoveBytes(char* text, int from, int to)
{
    std::memmove(text + from, text + to, std::strlen(text + to) + 1);
}

void JoinToBaseDirectory(char* link)
{
    const char* tail = link[0] == '/' ? link + 1 : link;
    const size_t baseLength = std::strlen(BaseDirectory);
    const size_t tailLength = std::strlen(tail);
    if (baseLength + tailLength > 255) {
        link[0] = '\0';
        return;
    }
    char joined[256];
    std::memcpy(joined, BaseDirectory, baseLength);
    std::memcpy(joined + baseLength, tail, tailLength + 1);
    std::memcpy(link, joined, baseLength + tailLength + 1);
}

// A link of 255 characters has no room for the "/" and is left as it is.
void MarkAsDirectory(char* link)
{
    const size_t length = std::strlen(link);
    if (LastChar(link) == '/' || ContainsAny(FileMarkers, link) || length >= 255)
        return;
    link[length] = '/';
    link[length + 1] = '\0';
}

void CutFragment(char* link)
{
    int position = 0;
    if (FindInText(Fragment, link, &position))
        link[position] = '\0';
}

void CollapseParentSegment(char* link)
{
    int position = 0;
    if (!FindInText(ParentSegment, link, &position))
        return;
    const int slash = LastSlashBefore(link, position);
    if (slash >= 0)
        RemoveBytes(link, slash, position + 3);
}

void CollapseCurrentSegment(char* link)
{
    int position = 0;
    if (FindInText(CurrentSegment, link, &position))
        RemoveBytes(link, position + 1, position + 3);
}

// The characters of "http://" or "https://" at the start, which hold no directory "/".
int SchemeLength(const char* url)
{
    return std::strncmp(url, "https://", 8) == 0 || std::strncmp(url, "HTTPS://", 8) == 0 ? 8 : 7;
}

}  // namespace

void ComputeBaseDirectory()
{
    const int last = static_cast<int>(std::strlen(CurrentUrl)) - 1;
    int directoryEnd = last;
    int position = 0;
    for (int from = SchemeLength(CurrentUrl); FindFirstOf(from, last, &position, Separator, 1, CurrentUrl);
         from = position + 1)
        directoryEnd = position;
    CopyRange(0, directoryEnd, CurrentUrl, BaseDirectory);

    if (FindInText(PageNameMarkers, BaseDirectory, &position)) {
        const int slash = LastSlashBefore(BaseDirectory, position);
        if (slash >= 0)
            BaseDirectory[slash + 1] = '\0';
    }
}

void ResolveLink(char* link)
{
    if (ContainsAny(AbsoluteLinkMarkers, link))
        MarkAsDirectory(link);
    else
        JoinToBaseDirectory(link);
    CutFragment(link);
    CollapseParentSegment(link);
    CollapseCurrentSegment(link);
    RemoveRepeatedSegment(link);
}

// Each "/" closes a segment; the first pair of equal neighbours loses its later member.
void RemoveRepeatedSegment(char* text)
{
    int previousStart = 0;   // the segment before the first one is the empty text
    int previousLength = 0;
    int previousSlash = -1;
    int segmentStart = 0;
    for (int i = 0; text[i]; ++i) {
        if (text[i] != '/')
            continue;
        const int length = i - segmentStart;
        if (length == previousLength &&
            std::memcmp(text + segmentStart, text + previousStart, static_cast<size_t>(length)) == 0) {
            RemoveBytes(text, previousSlash < 0 ? 0 : previousSlash, i);
            return;
        }
        previousStart = segmentStart;
        previousLength = length;
        previousSlash = i;
        segmentStart = i + 1;
    }
}
