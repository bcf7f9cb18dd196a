// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/ResolvedLinks.h"

#include <cstring>
#include <string>

#include "collect/DisplayTitle.h"
#include "crawler/urls/UrlResolve.h"
#include "platform/TextConvert.h"
#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

namespace {

// A host the page wrote in its own Shift_JIS or EUC-JP bytes, decoded into UTF-8 in place,
// so that the normal form takes it in its A-label form, as a browser that reads the page's
// text before its links does. The rest of the value stays as written; a host that does not
// decode, or no longer fits, is left for the normal form to refuse.
// Most values hold no byte above 0x7F at all, and are told so before they are split.
void DecodeHost(char* value, PageCharset charset, int length)
{
    const char* charsetName = IconvCharsetName(charset);
    if (!charsetName || !HoldsByteAbove7F(value, value + length))
        return;
    const UrlParts parts = SplitUrl(value, length);
    if (!parts.authority.Defined())
        return;
    const char* end = parts.authority.start + parts.authority.length;
    const char* host = parts.authority.start;
    for (const char* at = FindByte(host, end, '@'); at; at = FindByte(host, end, '@'))
        host = at + 1;
    const char* colon = FindByte(host, end, ':');
    const char* hostEnd = colon ? colon : end;
    std::string decoded;
    if (!HoldsByteAbove7F(host, hostEnd) ||
        !DecodeToUtf8(charsetName, host, static_cast<std::size_t>(hostEnd - host), &decoded))
        return;
    const char* valueEnd = value + length;
    const std::string whole = std::string(static_cast<const char*>(value), host) + decoded +
                              std::string(hostEnd, valueEnd);
    if (whole.size() < static_cast<std::size_t>(LinkValueSize))
        std::memcpy(value, whole.c_str(), whole.size() + 1);
}

}  // namespace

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
    PageLink& found = found_;
    while (reader_.Next(&found)) {
        ReadBackslashesAsSlashes(found.value, charset_);
        DecodeHost(found.value, charset_, static_cast<int>(std::strlen(found.value)));
        const int valueLength = static_cast<int>(std::strlen(found.value));
        const UrlParts& against = found.kind == LinkKind::Base ? page_ : baseParts_;
        if (!ResolveUrl(against, found.value, valueLength, link->url))
            continue;
        link->kind = found.kind;
        if (found.kind == LinkKind::Base) {
            const std::size_t length = std::strlen(link->url);
            std::memcpy(base_, link->url, length + 1);
            baseParts_ = SplitUrl(base_, static_cast<int>(length));
            link->title = "";
        } else {
            link->title = found.title;
            link->textDigest = found.textDigest;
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
