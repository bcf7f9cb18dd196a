// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/ResolvedLinks.h"

#include <cstring>

#include "crawler/urls/UrlResolve.h"
#include "textutil/UrlParts.h"

ResolvedLinkReader::ResolvedLinkReader(const char* pageUrl, const char* page, int length,
                                       PageCharset charset, const char* refreshHeader)
    : page_(SplitUrl(pageUrl, static_cast<int>(std::strlen(pageUrl)))),
      charset_(charset),
      reader_(page, length, charset, refreshHeader),
      baseParts_(page_)
{
    base_[0] = '\0';
}

// A base href is resolved against the page's URL; one that is not http or https is ignored.
bool ResolvedLinkReader::Next(ResolvedLink* link)
{
    PageLink found;
    while (reader_.Next(&found)) {
        ReadBackslashesAsSlashes(found.value, charset_);
        const int valueLength = static_cast<int>(std::strlen(found.value));
        const UrlParts& against = found.kind == LinkKind::Base ? page_ : baseParts_;
        if (!ResolveUrl(against, found.value, valueLength, link->url))
            continue;
        link->kind = found.kind;
        if (found.kind == LinkKind::Base) {
            const std::size_t length = std::strlen(link->url);
            std::memcpy(base_, link->url, length + 1);
            baseParts_ = SplitUrl(base_, static_cast<int>(length));
            link->title[0] = '\0';
        } else {
            std::memcpy(link->title, found.title, std::strlen(found.title) + 1);
        }
        return true;
    }
    return false;
}

const char* FileNameOfUrl(const char* url, char* name)
{
    const UrlPart path = SplitUrl(url, static_cast<int>(std::strlen(url))).path;
    int start = path.length;
    while (start > 0 && path.start[start - 1] != '/')
        --start;
    const int length = path.length - start < TextBufferSize - 1 ? path.length - start : TextBufferSize - 1;
    std::memcpy(name, path.start + start, static_cast<std::size_t>(length));
    name[length] = '\0';
    return name;
}
