#include "textutil/UrlNormalForm.h"

#include <cstring>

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

    // Takes off the last "/" written at or after from, and all after it.
    void CutLastSegment(int from)
    {
        int at = length_ - 1;
        while (at >= from && buffer_[at] != '/')
            --at;
        length_ = at >= from ? at : from;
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

// The user information as written, the host in lower case, then the port. False when
// there is no host or the port is not a number.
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
    if (hostEnd == host)
        return false;
    out.AppendLower(host, static_cast<int>(hostEnd - host));
    if (hostEnd == end)
        return true;
    return *hostEnd == ':' && AppendPort(out, hostEnd + 1, end, defaultPort);
}

// 1 for ".", 2 for "..", 0 for any other segment starting at from.
int DotSegmentLength(const char* from, const char* end)
{
    if (from + 1 == end || from[1] == '/')
        return 1;
    if (from[1] == '.' && (from + 2 == end || from[2] == '/'))
        return 2;
    return 0;
}

// The segments of piece, the text after a "/" of the path, through remove_dot_segments
// (RFC 3986 section 5.2.4): "." adds nothing, ".." takes off the segment before it, and
// either leaves its "/" when it ends the path. The runs of other segments between them
// are written whole.
void AppendSegments(UrlWriter& out, int pathStart, UrlPart piece, bool endsPath)
{
    const char* end = piece.start + piece.length;
    const char* run = piece.start;
    for (const char* dot = FindByte(run, end, '.'); dot; dot = FindByte(dot + 1, end, '.')) {
        const int dots = dot == run || dot[-1] == '/' ? DotSegmentLength(dot, end) : 0;
        if (dots == 0)
            continue;
        if (dot > run) {
            out.Put('/');
            out.Append(run, static_cast<int>(dot - 1 - run));
        }
        if (dots == 2)
            out.CutLastSegment(pathStart);
        if (dot + dots == end) {
            if (endsPath)
                out.Put('/');
            return;
        }
        run = dot + dots + 1;
        dot = run - 1;
    }
    out.Put('/');
    out.Append(run, static_cast<int>(end - run));
}

// The path with its dot segments removed; "/" for an empty one. A path after an authority
// is empty or starts with "/", and so does the base directory of a merge.
void AppendPath(UrlWriter& out, const UrlTarget& target)
{
    const int pathStart = out.Length();
    const UrlPart directory = target.baseDirectory;
    if (directory.length > 0)
        AppendSegments(out, pathStart, {directory.start + 1, directory.length - 1}, false);
    if (directory.Defined())
        AppendSegments(out, pathStart, target.path, true);
    else if (target.path.length > 0)
        AppendSegments(out, pathStart, {target.path.start + 1, target.path.length - 1}, true);
    if (out.Length() == pathStart)
        out.Put('/');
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
