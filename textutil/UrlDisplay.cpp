// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/UrlDisplay.h"

#include <cstring>

#include "platform/HostNames.h"
#include "textutil/AsciiCase.h"
#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

namespace {

bool HoldsALabel(const std::string& host)
{
    for (std::size_t at = 0; at + 4 <= host.size(); ++at)
        if ((at == 0 || host[at - 1] == '.') && EqualsIgnoringAsciiCase(std::string_view(host).substr(at, 4), "xn--"))
            return true;
    return false;
}

}  // namespace

std::string UrlForDisplay(const char* url)
{
    const UrlParts parts = SplitUrl(url, static_cast<int>(std::strlen(url)));
    if (!parts.scheme.Defined() || !parts.authority.Defined())
        return url;
    const char* end = parts.authority.start + parts.authority.length;
    const char* host = parts.authority.start;
    for (const char* at = FindByte(host, end, '@'); at; at = FindByte(host, end, '@'))
        host = at + 1;
    if (host < end && *host == '[')
        return url;
    const char* colon = FindByte(host, end, ':');
    const char* hostEnd = colon ? colon : end;
    const std::string written(host, static_cast<std::size_t>(hostEnd - host));
    std::string shown;
    if (!HoldsALabel(written) || !HostToUnicode(written, &shown))
        return url;
    const std::string whole(url);
    const std::size_t start = static_cast<std::size_t>(host - url);
    return whole.substr(0, start) + shown + whole.substr(start + written.size());
}
