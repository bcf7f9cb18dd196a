// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/UrlReference.h"

#include <cstring>

#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

namespace {

constexpr UrlPart Absent{nullptr, -1};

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
