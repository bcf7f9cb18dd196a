// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/RedirectHops.h"

#include <algorithm>

#include "collect/SavedSongs.h"
#include "crawler/CrawlLists.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/urls/UrlKey.h"
#include "textutil/TextScan.h"
#include "textutil/UrlNormalForm.h"

namespace {

// The key of a URL the chain requested: a typed one may be no normal form, and is its own.
std::string KeyOf(const char* url)
{
    char normal[TextBufferSize];
    char key[TextBufferSize];
    if (!NormaliseUrl(url, normal))
        return url;
    PageKey(normal, key);
    return key;
}

bool WasRead(const char* key)
{
    return NotVisited(key) == 0 || IsMidiLinkMet(key) || IsUrlHeld(key);
}

}  // namespace

HopVerdict CheckSearchHop(const char* url, const std::vector<std::string>& requested)
{
    char key[TextBufferSize];
    PageKey(url, key);
    const bool requestedBefore = std::any_of(requested.begin(), requested.end(), [&key](const std::string& earlier) {
        return KeyOf(earlier.c_str()) == key;
    });
    if (!requestedBefore && WasRead(key))
        return HopVerdict::AlreadyRead;
    return RobotsPermit(url) ? HopVerdict::Follow : HopVerdict::Excluded;
}
