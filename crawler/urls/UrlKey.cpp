// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/UrlKey.h"

#include <cstring>
#include <string_view>

#include "textutil/AsciiCase.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

namespace {

constexpr std::size_t ShortestSessionValue = 16;
constexpr std::string_view PathSessionId = ";jsessionid=";

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiLetterOrDigit(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

bool IsTokenByte(char c)
{
    return IsAsciiLetterOrDigit(c) || c == '.' || c == '-' || c == '_';
}

template <typename Test>
bool LongRunOf(std::string_view value, Test test)
{
    if (value.size() < ShortestSessionValue)
        return false;
    for (const char c : value)
        if (!test(c))
            return false;
    return true;
}

bool IsAspSessionName(std::string_view name)
{
    constexpr std::string_view prefix = "aspsessionid";
    if (name.size() <= prefix.size() || !EqualsIgnoringAsciiCase(name.substr(0, prefix.size()), prefix))
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!IsAsciiLetter(c))
            return false;
    return true;
}

bool CarriesSessionId(std::string_view piece)
{
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value = piece.substr(equals + 1);
    if (EqualsIgnoringAsciiCase(name, "phpsessid") || EqualsIgnoringAsciiCase(name, "jsessionid"))
        return LongRunOf(value, IsTokenByte);
    if (EqualsIgnoringAsciiCase(name, "sid") || EqualsIgnoringAsciiCase(name, "sessionid"))
        return LongRunOf(value, IsAsciiLetterOrDigit);
    return IsAspSessionName(name) || EqualsIgnoringAsciiCase(name, "cfid") ||
           EqualsIgnoringAsciiCase(name, "cftoken");
}

// Where ";jsessionid=" starts in path, or npos.
std::size_t FindPathSessionId(std::string_view path)
{
    for (std::size_t semicolon = path.find(';'); semicolon != std::string_view::npos;
         semicolon = path.find(';', semicolon + 1))
        if (EqualsIgnoringAsciiCase(path.substr(semicolon, PathSessionId.size()), PathSessionId))
            return semicolon;
    return std::string_view::npos;
}

// Appends text at *out, which stays within the key: the key is never longer than the URL.
void Append(std::string_view text, char** out)
{
    std::memcpy(*out, text.data(), text.size());
    *out += text.size();
}

void AppendPathWithoutSessionIds(std::string_view path, char** out)
{
    for (std::size_t at = FindPathSessionId(path); at != std::string_view::npos;
         at = FindPathSessionId(path)) {
        Append(path.substr(0, at), out);
        const std::size_t end = path.find_first_of(";/", at + 1);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end);
    }
    Append(path, out);
}

void AppendQueryWithoutSessionIds(std::string_view query, char** out)
{
    char* const questionMark = *out;
    Append("?", out);
    bool first = true;
    for (;;) {
        const std::size_t ampersand = query.find('&');
        const std::string_view piece = query.substr(0, ampersand);
        if (!CarriesSessionId(piece)) {
            if (!first)
                Append("&", out);
            Append(piece, out);
            first = false;
        }
        if (ampersand == std::string_view::npos)
            break;
        query.remove_prefix(ampersand + 1);
    }
    if (*out == questionMark + 1)
        *out = questionMark;
}

}  // namespace

void PageKey(const char* url, char* key)
{
    char written[TextBufferSize];
    UrlKey(url, written);
    CapturePageKey(written, key);
}

// A URL without ";" or "?" carries no session id: most are their own key.
void UrlKey(const char* url, char* key)
{
    const std::string_view text(url, strnlen(url, TextBufferSize - 1));
    const char* end = text.data() + text.size();
    if (!FindByte(text.data(), end, ';') && !FindByte(text.data(), end, '?')) {
        std::memcpy(key, text.data(), text.size());
        key[text.size()] = '\0';
        return;
    }
    const UrlParts parts = SplitUrl(text.data(), static_cast<int>(text.size()));
    char* out = key;
    Append(text.substr(0, static_cast<std::size_t>(parts.path.start - text.data())), &out);
    AppendPathWithoutSessionIds(std::string_view(parts.path.start, static_cast<std::size_t>(parts.path.length)), &out);
    if (parts.query.Defined()) {
        const std::string_view query(parts.query.start, static_cast<std::size_t>(parts.query.length));
        if (query.empty())
            Append("?", &out);
        else
            AppendQueryWithoutSessionIds(query, &out);
    }
    if (parts.fragment.Defined())
        Append(text.substr(static_cast<std::size_t>(parts.fragment.start - 1 - text.data())), &out);
    *out = '\0';
}
