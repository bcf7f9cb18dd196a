// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/RedirectHops.h"

#include <algorithm>

#include "collect/SavedSongs.h"
#include "crawler/CrawlLists.h"
#include "crawler/MidiLinksMet.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/urls/UrlKey.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlNormalForm.h"

namespace {

// The page key of a URL the chain requested: a typed one may be no normal form, and is its own.
std::string KeyOf(const char* url)
{
    char normal[TextBufferSize];
    char key[TextBufferSize];
    if (!NormaliseUrl(url, normal))
        return url;
    PageKey(normal, key);
    return key;
}

std::string SongKeyOf(const std::string& pageKey)
{
    char key[TextBufferSize];
    CaptureSongKey(pageKey.c_str(), key);
    return key;
}

}  // namespace

// A hop is judged as a page by its page key and as a song by its song key, each unless a
// URL the chain requested has that key too: a capture's redirect to the nearest capture
// of a song is the requested song's own.
HopVerdict CheckSearchHop(const char* url, const std::vector<std::string>& requested)
{
    char key[TextBufferSize];
    PageKey(url, key);
    const std::string songKey = SongKeyOf(key);
    bool pageRequested = false;
    bool songRequested = false;
    for (const std::string& earlier : requested) {
        const std::string earlierKey = KeyOf(earlier.c_str());
        pageRequested = pageRequested || earlierKey == key;
        songRequested = songRequested || SongKeyOf(earlierKey) == songKey;
    }
    const bool read = (!pageRequested && NotVisited(key) == 0) ||
                      (!songRequested && (IsMidiLinkMet(key) || IsUrlHeld(key)));
    if (read)
        return HopVerdict::AlreadyRead;
    return RobotsPermit(url) ? HopVerdict::Follow : HopVerdict::Excluded;
}
