#include "crawler/UrlResolve.h"

#include <cstring>

#include "textutil/TextScan.h"
#include "textutil/UrlNormalForm.h"
#include "textutil/UrlParts.h"

char BaseDirectory[256];

namespace {

constexpr int MostTrapSegments = 16;
constexpr int TrapRepeats = 3;
constexpr UrlPart Absent{nullptr, -1};

bool SameText(UrlPart a, UrlPart b)
{
    return a.length == b.length &&
           std::memcmp(a.start, b.start, static_cast<size_t>(a.length)) == 0;
}

}  // namespace

void ComputeBaseDirectory(const char* url)
{
    char normal[TextBufferSize];
    if (!NormaliseUrl(url, normal)) {
        BaseDirectory[0] = '\0';
        return;
    }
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
    const char* slash = FindByte(path.start, end, '/');
    UrlPart previous = Absent;
    int segments = 0;
    int run = 0;
    while (slash) {
        const char* segment = slash + 1;
        slash = FindByte(segment, end, '/');
        const UrlPart current{segment, static_cast<int>((slash ? slash : end) - segment)};
        run = SameText(current, previous) ? run + 1 : 1;
        if (++segments > MostTrapSegments || run >= TrapRepeats)
            return 1;
        previous = current;
    }
    return 0;
}
