// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/UrlNormalForm.h"

#include <cstring>
#include <string>

#include "platform/HostNames.h"
#include "textutil/AsciiCase.h"
#include "textutil/TextScan.h"

namespace {

constexpr int HighestPort = 65535;

// The URL as it is written into its 256-byte buffer. Once a write does not fit,
// the whole URL is refused, whatever is cut off later.
class UrlWriter {
public:
    explicit UrlWriter(char* buffer) : buffer_(buffer) {}

    void Put(char c) { Append(&c, 1); }

    void Append(const char* text, int length)
    {
        if (length > TextBufferSize - 1 - length_) {
            fits_ = false;
            return;
        }
        std::memcpy(buffer_ + length_, text, static_cast<size_t>(length));
        length_ += length;
    }

    void AppendLower(const char* text, int length)
    {
        if (length > TextBufferSize - 1 - length_) {
            fits_ = false;
            return;
        }
        char* out = buffer_ + length_;
        for (int i = 0; i < length; ++i)
            out[i] = LowerCaseAscii(text[i]);
        length_ += length;
    }

    // Room for length bytes the caller writes itself; null when they do not fit.
    char* Reserve(long long length)
    {
        if (length > TextBufferSize - 1 - length_) {
            fits_ = false;
            return nullptr;
        }
        char* room = buffer_ + length_;
        length_ += static_cast<int>(length);
        return room;
    }

    int Length() const { return length_; }

    int Finish()
    {
        if (!fits_)
            length_ = 0;
        buffer_[length_] = '\0';
        return fits_ ? 1 : 0;
    }

private:
    char* buffer_;
    int length_ = 0;
    bool fits_ = true;
};

int Refuse(char* result)
{
    result[0] = '\0';
    return 0;
}

// 80 for http, 443 for https, 0 for any other scheme.
int DefaultPort(UrlPart scheme)
{
    if (scheme.length < 4 || scheme.length > 5 || !EqualsIgnoringAsciiCase(std::string_view(scheme.start, 4), "http"))
        return 0;
    if (scheme.length == 4)
        return 80;
    return LowerCaseAscii(scheme.start[4]) == 's' ? 443 : 0;
}

// ":" and the port's digits without leading zeros, unless the port is empty or the
// scheme's default. False when it is not a port number.
bool AppendPort(UrlWriter& out, const char* digits, const char* end, int defaultPort)
{
    int value = 0;
    for (const char* at = digits; at < end; ++at) {
        if (*at < '0' || *at > '9')
            return false;
        value = value * 10 + (*at - '0');
        if (value > HighestPort)
            return false;
    }
    if (digits == end || value == defaultPort)
        return true;
    while (end - digits > 1 && *digits == '0')
        ++digits;
    out.Put(':');
    out.Append(digits, static_cast<int>(end - digits));
    return true;
}

// The host in lower case, in its A-label form when it is written in another script. False
// when it cannot be converted.
bool AppendHost(UrlWriter& out, const char* host, const char* hostEnd)
{
    const int length = static_cast<int>(hostEnd - host);
    if (!HoldsByteAbove7F(host, hostEnd)) {
        out.AppendLower(host, length);
        return true;
    }
    std::string ascii;
    if (*host == '[' || !HostToAscii(host, length, &ascii))
        return false;
    out.Append(ascii.data(), static_cast<int>(ascii.size()));
    return true;
}

// The user information as written, the host, then the port. False when there is no host,
// one that cannot be converted, or a port that is not a number.
bool AppendAuthority(UrlWriter& out, UrlPart authority, int defaultPort)
{
    const char* end = authority.start + authority.length;
    const char* host = authority.start;
    for (const char* at = FindByte(host, end, '@'); at; at = FindByte(host, end, '@'))
        host = at + 1;
    out.Append(authority.start, static_cast<int>(host - authority.start));

    const char* hostEnd = FindByte(host, end, host < end && *host == '[' ? ']' : ':');
    if (host < end && *host == '[') {
        if (!hostEnd)
            return false;
        ++hostEnd;
    } else if (!hostEnd) {
        hostEnd = end;
    }
    if (hostEnd == host || !AppendHost(out, host, hostEnd))
        return false;
    if (hostEnd == end)
        return true;
    return *hostEnd == ':' && AppendPort(out, hostEnd + 1, end, defaultPort);
}

// 1 for ".", 2 for "..", 0 for any other segment (the text between two "/").
int DotSegmentLength(const char* segment, const char* end)
{
    const long length = end - segment;
    if (length == 1 && segment[0] == '.')
        return 1;
    return length == 2 && segment[0] == '.' && segment[1] == '.' ? 2 : 0;
}

// The path's segments, the text after each of its "/": the base directory's then the
// reference's in a merge, else the path's alone.
struct PathPieces {
    UrlPart piece[2];
    int count = 0;

    void Add(const char* start, int length) { piece[count++] = {start, length}; }
};

// Calls keep with each segment remove_dot_segments (RFC 3986 section 5.2.4) leaves, last
// first. Walked backward, a ".." takes off the nearest earlier segment still standing, and
// one at the root nothing; a "." or ".." that ends the path leaves an empty segment, so the
// path ends in "/". The path is never written whole, so only what is left must fit.
template <typename Keep>
void ForEachKeptSegmentBackward(const PathPieces& pieces, Keep keep)
{
    int takenOff = 0;
    bool last = true;
    for (int p = pieces.count - 1; p >= 0; --p) {
        const char* start = pieces.piece[p].start;
        const char* end = start + pieces.piece[p].length;
        for (;;) {
            const char* segment = end;
            while (segment > start && segment[-1] != '/')
                --segment;
            const int dots = DotSegmentLength(segment, end);
            if (dots == 2)
                ++takenOff;
            if (dots != 0 && last)
                keep(UrlPart{end, 0});
            else if (dots == 0 && takenOff > 0)
                --takenOff;
            else if (dots == 0)
                keep(UrlPart{segment, static_cast<int>(end - segment)});
            last = false;
            if (segment == start)
                break;
            end = segment - 1;
        }
    }
}

// Whether a segment of the piece is "." or "..".
bool HoldsDotSegment(UrlPart piece)
{
    const char* end = piece.start + piece.length;
    for (const char* dot = FindByte(piece.start, end, '.'); dot; dot = FindByte(dot + 1, end, '.')) {
        if (dot != piece.start && dot[-1] != '/')
            continue;
        const char* after = dot + 1 < end && *(dot + 1) == '.' ? dot + 2 : dot + 1;
        if (after == end || *after == '/')
            return true;
    }
    return false;
}

// Most paths hold no dot segment: every segment is kept, and the pieces are written as they
// stand, each after a "/".
bool AppendPathWithoutDotSegments(UrlWriter& out, const PathPieces& pieces)
{
    long long length = 0;
    for (int p = 0; p < pieces.count; ++p) {
        if (HoldsDotSegment(pieces.piece[p]))
            return false;
        length += 1 + pieces.piece[p].length;
    }
    char* at = out.Reserve(length);
    for (int p = 0; at && p < pieces.count; ++p) {
        *at++ = '/';
        std::memcpy(at, pieces.piece[p].start, static_cast<size_t>(pieces.piece[p].length));
        at += pieces.piece[p].length;
    }
    return true;
}

// The path with its dot segments removed; "/" for an empty one. A path after an authority
// is empty or starts with "/", and so does the base directory of a merge.
void AppendPath(UrlWriter& out, const UrlTarget& target)
{
    PathPieces pieces;
    const UrlPart directory = target.baseDirectory;
    if (directory.length > 0)
        pieces.Add(directory.start + 1, directory.length - 1);
    if (directory.Defined())
        pieces.Add(target.path.start, target.path.length);
    else if (target.path.length > 0)
        pieces.Add(target.path.start + 1, target.path.length - 1);
    if (pieces.count > 0 && AppendPathWithoutDotSegments(out, pieces))
        return;

    long long length = 0;
    ForEachKeptSegmentBackward(pieces, [&length](UrlPart segment) { length += 1 + segment.length; });
    if (length == 0) {
        out.Put('/');
        return;
    }
    char* at = out.Reserve(length);
    if (!at)
        return;
    at += length;
    ForEachKeptSegmentBackward(pieces, [&at](UrlPart segment) {
        at -= segment.length;
        std::memcpy(at, segment.start, static_cast<size_t>(segment.length));
        *--at = '/';
    });
}

}  // namespace

int ComposeNormalUrl(const UrlTarget& target, char* result)
{
    const int defaultPort = DefaultPort(target.scheme);
    if (defaultPort == 0 || !target.authority.Defined())
        return Refuse(result);
    UrlWriter out(result);
    if (defaultPort == 80)
        out.Append("http://", 7);
    else
        out.Append("https://", 8);
    if (!AppendAuthority(out, target.authority, defaultPort))
        return Refuse(result);
    AppendPath(out, target);
    if (target.query.Defined()) {
        out.Put('?');
        out.Append(target.query.start, target.query.length);
    }
    return out.Finish();
}

int NormaliseUrl(const char* url, char* result)
{
    const UrlParts parts = SplitUrl(url, static_cast<int>(std::strlen(url)));
    if (!parts.scheme.Defined())
        return Refuse(result);
    constexpr UrlPart absent{nullptr, -1};
    return ComposeNormalUrl({parts.scheme, parts.authority, absent, parts.path, parts.query}, result);
}
