// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/OwnPath.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "textutil/TextScan.h"

namespace {

// The bytes a path may hold: letters, digits, "-._~!$&'()*+,;=:@/%" and 0x80 and above.
struct PathBytes {
    bool of[256];
};

constexpr PathBytes MakePathBytes()
{
    PathBytes bytes{};
    for (int c = 0; c < 256; ++c)
        bytes.of[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
    for (const char c : std::string_view("-._~!$&'()*+,;=:@/%"))
        bytes.of[static_cast<unsigned char>(c)] = true;
    return bytes;
}

constexpr PathBytes pathBytes = MakePathBytes();

bool IsPathByte(unsigned char c)
{
    return pathBytes.of[c];
}

std::string PercentDecoded(std::string_view path)
{
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int high = i + 2 < path.size() && path[i] == '%' ? HexDigitValue(path[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(path[i + 2]) : -1;
        if (low >= 0) {
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    return decoded;
}

std::string PercentEncoded(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::strchr("-._~/", byte) != nullptr) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[byte >> 4]);
            encoded.push_back(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

// The forms, longest first, so that where two begin at one byte the whole one is taken.
std::vector<std::string> FormsOf(std::string_view path)
{
    const std::string decoded = PercentDecoded(path);
    std::vector<std::string> forms = {std::string(path), decoded, PercentEncoded(decoded)};
    std::sort(forms.begin(), forms.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

// The length of the form that occurs at body[at], or 0.
std::size_t OccurrenceAt(std::string_view body, std::size_t at, const std::vector<std::string>& forms)
{
    if (at > 0 && IsPathByte(static_cast<unsigned char>(body[at - 1])))
        return 0;
    for (const std::string& form : forms) {
        const std::size_t end = at + form.size();
        if (end <= body.size() && body.compare(at, form.size(), form) == 0 &&
            (end == body.size() || !IsPathByte(static_cast<unsigned char>(body[end]))))
            return form.size();
    }
    return 0;
}

}  // namespace

// Every form begins with the path's "/", so only the "/"s of the body are tried.
std::string_view WithoutOwnPath(std::string_view body, std::string_view path, std::string* scratch)
{
    if (path.empty() || path[0] != '/')
        return body;
    const std::vector<std::string> forms = FormsOf(path);
    std::size_t kept = 0;   // body[0, kept) is in *scratch, or needs no copy yet
    bool removed = false;
    for (std::size_t at = body.find('/'); at != std::string_view::npos; at = body.find('/', at)) {
        const std::size_t length = OccurrenceAt(body, at, forms);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!removed)
            scratch->clear();
        removed = true;
        scratch->append(body.data() + kept, at - kept);
        at += length;
        kept = at;
    }
    if (!removed)
        return body;
    scratch->append(body.data() + kept, body.size() - kept);
    return *scratch;
}
