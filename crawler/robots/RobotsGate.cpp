// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/robots/RobotsGate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "textutil/AsciiCase.h"

namespace {

void AppendLowerCase(std::string_view text, std::string& out)
{
    const std::size_t start = out.size();
    out.append(text);
    for (std::size_t i = start; i < out.size(); ++i)
        out[i] = LowerCaseAscii(out[i]);
}

// The length of text's run of bytes up to its end or one of ends (a few bytes).
std::size_t RunBefore(const char* text, std::string_view ends)
{
    std::size_t length = 0;
    while (text[length] != '\0' && ends.find(text[length]) == std::string_view::npos)
        ++length;
    return length;
}

// Sets key to url's origin, "scheme://host:port" in lower case without user information,
// and *rest to what follows it; false when url is not http or https with a host. Asked of
// the stock heads at every GET's end, so it never looks past the origin.
bool SplitAtOrigin(const char* url, std::string& key, const char** rest)
{
    const size_t schemeLength = RunBefore(url, ":/?#");
    if (std::strncmp(url + schemeLength, "://", 3) != 0)
        return false;
    key.clear();
    AppendLowerCase(std::string_view(url, schemeLength), key);
    if (key != "http" && key != "https")
        return false;

    const char* authority = url + schemeLength + 3;
    const size_t authorityLength = RunBefore(authority, "/?#");
    std::string_view host(authority, authorityLength);
    const size_t userInformationEnd = host.rfind('@');
    if (userInformationEnd != std::string_view::npos)
        host.remove_prefix(userInformationEnd + 1);
    if (host.empty())
        return false;
    key += "://";
    AppendLowerCase(host, key);
    *rest = authority + authorityLength;
    return true;
}

}  // namespace

RobotsGate::RobotsGate(RobotsFetch fetch) : fetch_(fetch) {}

bool RobotsGate::MayFetch(const char* url)
{
    const char* rest = nullptr;
    const Origin* origin = OriginOf(url, &rest);
    if (!origin || origin->verdict == AllowAll)
        return true;
    if (origin->verdict == DisallowAll)
        return false;
    // The rules see the path and query; the fragment is never sent to the server.
    const char* fragment = std::strchr(rest, '#');
    if (*rest == '/' && !fragment)
        return origin->rules.Allows(rest);
    path_ = *rest == '/' ? "" : "/";   // "http://host" and "http://host?q" have the path "/"
    path_.append(rest, fragment ? static_cast<size_t>(fragment - rest) : std::strlen(rest));
    return origin->rules.Allows(path_.c_str());
}

bool RobotsGate::Knows(const char* url, std::string* robotsUrl)
{
    const char* rest = nullptr;
    if (!SplitAtOrigin(url, key_, &rest) || origins_.count(key_) != 0)
        return true;
    *robotsUrl = key_ + "/robots.txt";
    return false;
}

void RobotsGate::ForgetServerErrors()
{
    for (auto origin = origins_.begin(); origin != origins_.end();)
        origin = origin->second.verdict == DisallowAll ? origins_.erase(origin) : ++origin;
}

const RobotsGate::Origin* RobotsGate::OriginOf(const char* url, const char** rest)
{
    if (!SplitAtOrigin(url, key_, rest))
        return nullptr;
    const auto known = origins_.find(key_);
    if (known != origins_.end())
        return &known->second;
    const std::string key = key_;
    Origin origin;
    if (!FetchRules(key, &origin))
        return nullptr;
    return &origins_.emplace(key, std::move(origin)).first->second;
}

bool RobotsGate::FetchRules(const std::string& key, Origin* origin)
{
    const std::string url = key + "/robots.txt";
    // Left unfilled: only the bytes the fetch gives are read, most files a few of its pages.
    const std::unique_ptr<unsigned char[]> body(new unsigned char[RobotsTxtParseLimit]);
    unsigned int length = 0;
    switch (fetch_(url.c_str(), body.get(), RobotsTxtParseLimit, &length)) {
    case RobotsBody:
        origin->verdict = FollowRules;
        origin->rules = RobotsRules::Parse(body.get(), std::min<size_t>(length, RobotsTxtParseLimit));
        return true;
    case RobotsClientError:
    case RobotsNotFetched:
        origin->verdict = AllowAll;
        return true;
    case RobotsServerError:
        origin->verdict = DisallowAll;
        return true;
    case RobotsFetchStopped:
        break;
    }
    return false;
}
