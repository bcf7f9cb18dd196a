// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/PageBodies.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "crawler/page/OwnPath.h"
#include "platform/Sha256.h"
#include "textutil/CaptureUrl.h"
#include "textutil/UrlParts.h"

namespace {

struct DigestHash {
    std::size_t operator()(const Sha256Digest& digest) const
    {
        std::size_t hash = 0;
        std::memcpy(&hash, digest.data(), sizeof hash);
        return hash;
    }
};

std::unordered_set<Sha256Digest, DigestHash> met;

}  // namespace

// A capture's body and path are read with their captures' times taken out first.
bool MeetPageBody(const char* body, std::size_t length, const char* pageUrl)
{
    static std::string bodyTimesOut, pathTimesOut, ownPathOut;
    const UrlPart pathPart = SplitUrl(pageUrl, static_cast<int>(std::strlen(pageUrl))).path;
    std::string_view text(body, length);
    std::string_view path(pathPart.start, static_cast<std::size_t>(pathPart.length));
    Capture capture;
    if (SplitCapture(pageUrl, &capture)) {
        text = WithoutCaptureTimes(text, &bodyTimesOut);
        path = WithoutCaptureTimes(path, &pathTimesOut);
    }
    const std::string_view reduced = WithoutOwnPath(text, path, &ownPathOut);
    Sha256 hash;
    hash.Add(reduced.data(), reduced.size());
    Sha256Digest digest;
    return !hash.Finish(&digest) || met.insert(digest).second;
}

void ForgetPageBodies()
{
    met.clear();
}
