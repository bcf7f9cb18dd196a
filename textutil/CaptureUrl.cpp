// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/CaptureUrl.h"

#include <cstdio>
#include <cstring>

#include "textutil/UrlNormalForm.h"

namespace {

constexpr int FewestTimestampDigits = 4;
constexpr std::string_view CapturePrefix = "/web/";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// The timestamp and modifier at text[0, length) up to the "/" after them: the length of
// that run with its "/", or 0 when it is none.
int TimeRunAt(const char* text, int length, UrlPart* timestamp, UrlPart* modifier)
{
    int at = 0;
    while (at < length && at <= WholeTimestampDigits && IsDigit(text[at]))
        ++at;
    if (at < FewestTimestampDigits || at > WholeTimestampDigits)
        return 0;
    *timestamp = {text, at};
    *modifier = {text + at, 0};
    if (at + 3 <= length && IsLowerLetter(text[at]) && IsLowerLetter(text[at + 1]) && text[at + 2] == '_') {
        *modifier = {text + at, 3};
        at += 3;
    }
    return at < length && text[at] == '/' ? at + 1 : 0;
}

// The key made of the capture's origin, "/web/", timestamp (when there is one) and
// original into key; false when it would not fit.
bool ComposeCaptureKey(const Capture& capture, const UrlPart& timestamp, char* key)
{
    const int written = std::snprintf(key, TextBufferSize, "%.*s/web/%.*s%s%s", capture.origin.length,
                                      capture.origin.start, timestamp.length, timestamp.start,
                                      timestamp.length > 0 ? "/" : "", capture.original);
    return written > 0 && written < TextBufferSize;
}

// Most keys are no capture and are their own: a plain copy, cut as the buffer needs.
void CopyKey(const char* key, char* result)
{
    const std::size_t length = strnlen(key, TextBufferSize - 1);
    std::memcpy(result, key, length);
    result[length] = '\0';
}

}  // namespace

// Most URLs hold no "/web/" at all, and are told so before they are split.
bool SplitCapture(const char* url, Capture* capture)
{
    if (!std::strstr(url, "/web/"))
        return false;
    const UrlParts parts = SplitUrl(url, static_cast<int>(std::strlen(url)));
    if (!parts.authority.Defined() || parts.path.length < static_cast<int>(CapturePrefix.size()) ||
        std::string_view(parts.path.start, CapturePrefix.size()) != CapturePrefix)
        return false;
    const char* run = parts.path.start + CapturePrefix.size();
    const int runLength = static_cast<int>(parts.path.start + parts.path.length - run);
    const int timeRun = TimeRunAt(run, runLength, &capture->timestamp, &capture->modifier);
    if (timeRun == 0)
        return false;
    std::string original(run + timeRun, static_cast<std::size_t>(runLength - timeRun));
    if (parts.query.Defined())
        original.append("?").append(parts.query.start, static_cast<std::size_t>(parts.query.length));
    if (original.size() >= TextBufferSize || !NormaliseUrl(original.c_str(), capture->original))
        return false;
    capture->origin = {url, static_cast<int>(parts.authority.start + parts.authority.length - url)};
    return true;
}

void CaptureSongKey(const char* key, char* songKey)
{
    Capture capture;
    if (!SplitCapture(key, &capture) || !ComposeCaptureKey(capture, {"", 0}, songKey))
        CopyKey(key, songKey);
}

void CapturePageKey(const char* key, char* pageKey)
{
    Capture capture;
    if (!SplitCapture(key, &capture))
        return CopyKey(key, pageKey);
    const UrlPart kept = capture.timestamp.length == WholeTimestampDigits ? capture.timestamp : UrlPart{"", 0};
    if (!ComposeCaptureKey(capture, kept, pageKey))
        CopyKey(key, pageKey);
}

std::string_view WithoutCaptureTimes(std::string_view text, std::string* reduced)
{
    std::size_t kept = 0;   // text[0, kept) is in *reduced, or needs no copy yet
    bool changed = false;
    for (std::size_t at = text.find(CapturePrefix); at != std::string_view::npos;
         at = text.find(CapturePrefix, at)) {
        const std::size_t run = at + CapturePrefix.size();
        UrlPart timestamp, modifier;
        const int timeRun = TimeRunAt(text.data() + run, static_cast<int>(text.size() - run), &timestamp, &modifier);
        if (timeRun == 0) {
            at = run;
            continue;
        }
        if (!changed)
            reduced->clear();
        changed = true;
        reduced->append(text.data() + kept, run - kept);
        at = run + static_cast<std::size_t>(timeRun);
        kept = at;
    }
    if (!changed)
        return text;
    reduced->append(text.data() + kept, text.size() - kept);
    return *reduced;
}
