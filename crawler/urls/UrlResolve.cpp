// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/UrlResolve.h"

#include <cstring>

#include "crawler/urls/UrlKey.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlNormalForm.h"
#include "textutil/UrlParts.h"

char BaseDirectory[256];

namespace {

constexpr int MostTrapSegments = 16;
constexpr int TrapRepeats = 3;
constexpr int LongestTrapRun = 4;

bool SameText(UrlPart a, UrlPart b)
{
    return a.length == b.length &&
           std::memcmp(a.start, b.start, static_cast<size_t>(a.length)) == 0;
}

// The runs of length segments from at, at + length and at + 2 × length are the same.
bool RunRepeats(const UrlPart* segments, int at, int length)
{
    for (int i = at; i < at + length; ++i)
        if (!SameText(segments[i], segments[i + length]) ||
            !SameText(segments[i], segments[i + 2 * length]))
            return false;
    return true;
}

bool HoldsRepeatedRun(const UrlPart* segments, int count)
{
    for (int length = 1; length <= LongestTrapRun; ++length)
        for (int at = 0; at + TrapRepeats * length <= count; ++at)
            if (RunRepeats(segments, at, length))
                return true;
    return false;
}

}  // namespace

void ComputeBaseDirectory(const char* url)
{
    char written[TextBufferSize];
    if (!NormaliseUrl(url, written)) {
        BaseDirectory[0] = '\0';
        return;
    }
    char normal[TextBufferSize];
    Capture capture;
    UrlKey(SplitCapture(written, &capture) ? capture.original : written, normal);
    const UrlPart path = SplitUrl(normal, static_cast<int>(std::strlen(normal))).path;
    int end = path.length;   // a normal path is never empty and starts with "/"
    while (path.start[end - 1] != '/')
        --end;
    const size_t length = static_cast<size_t>(path.start + end - normal);
    std::memcpy(BaseDirectory, normal, length);
    BaseDirectory[length] = '\0';
}

int IsTrapUrl(const char* url)
{
    const UrlPart path = SplitUrl(url, static_cast<int>(std::strlen(url))).path;
    const char* end = path.start + path.length;
    UrlPart segments[MostTrapSegments];
    int count = 0;
    for (const char* slash = FindByte(path.start, end, '/'); slash;) {
        if (count == MostTrapSegments)
            return 1;
        const char* segment = slash + 1;
        slash = FindByte(segment, end, '/');
        segments[count++] = {segment, static_cast<int>((slash ? slash : end) - segment)};
    }
    return HoldsRepeatedRun(segments, count) ? 1 : 0;
}
