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

UrlPart BaseDirectoryOf(const UrlParts& base)
{
    int end = base.path.length - 1;
    while (end > 0 && base.path.start[end] != '/')
        --end;
    return {base.path.start, end > 0 ? end : 0};
}

// False when the reference is relative and base has no scheme to lend it.
bool TransformReference(const UrlParts& b, const UrlParts& reference, UrlTarget* target)
{
    *target = {reference.scheme, reference.authority, Absent, reference.path, reference.query};
    if (reference.scheme.Defined())
        return true;
    if (!b.scheme.Defined())
        return false;
    target->scheme = b.scheme;
    if (reference.authority.Defined())
        return true;
    target->authority = b.authority;
    if (reference.path.length == 0) {
        target->path = b.path;
        if (!reference.query.Defined())
            target->query = b.query;
    } else if (reference.path.start[0] != '/') {
        target->baseDirectory = BaseDirectoryOf(b);
    }
    return true;
}

}  // namespace

int ResolveUrl(const char* base, const char* reference, int referenceLength, char* result)
{
    return ResolveUrl(SplitUrl(base, static_cast<int>(std::strlen(base))), reference, referenceLength,
                      result);
}

int ResolveUrl(const UrlParts& base, const char* reference, int referenceLength, char* result)
{
    const char* nul = FindByte(reference, reference + referenceLength, '\0');
    if (nul)
        referenceLength = static_cast<int>(nul - reference);
    UrlTarget target;
    if (!TransformReference(base, SplitUrl(reference, referenceLength), &target)) {
        result[0] = '\0';
        return 0;
    }
    return ComposeNormalUrl(target, result);
}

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
