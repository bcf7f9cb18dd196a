// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/RefreshLink.h"

namespace {

bool IsRefreshSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class RefreshReader {
public:
    explicit RefreshReader(std::string_view content) : content_(content) {}

    bool Url(std::string_view* url);

private:
    bool More() const { return at_ < content_.size(); }
    char Current() const { return content_[at_]; }
    void SkipSpaces()
    {
        while (More() && IsRefreshSpace(Current()))
            ++at_;
    }
    // Moves past the current character when it is the letter lower is, in either case.
    bool Letter(char lower)
    {
        if (!More() || (Current() != lower && Current() != lower - 'a' + 'A'))
            return false;
        ++at_;
        return true;
    }
    bool ReadTime();
    std::string_view Unquoted();

    std::string_view content_;
    std::size_t at_ = 0;
};

// The time itself is of no matter: any delay leads to the same page.
bool RefreshReader::ReadTime()
{
    SkipSpaces();
    const std::size_t start = at_;
    while (More() && IsDigit(Current()))
        ++at_;
    if (at_ == start && (!More() || Current() != '.'))
        return false;
    while (More() && (IsDigit(Current()) || Current() == '.'))
        ++at_;
    return true;
}

std::string_view RefreshReader::Unquoted()
{
    const char quote = More() && (Current() == '"' || Current() == '\'') ? Current() : '\0';
    if (quote)
        ++at_;
    std::string_view rest = content_.substr(at_);
    if (quote)
        rest = rest.substr(0, rest.find(quote));
    return rest;
}

// "url" and "=" are taken only whole: "u.html" and "url.html" are the URLs themselves.
bool RefreshReader::Url(std::string_view* url)
{
    if (!ReadTime())
        return false;
    if (More()) {
        if (Current() != ';' && Current() != ',' && !IsRefreshSpace(Current()))
            return false;
        SkipSpaces();
        if (More() && (Current() == ';' || Current() == ','))
            ++at_;
        SkipSpaces();
    }
    if (!More())
        return false;
    const std::string_view whole = content_.substr(at_);
    if (Letter('u')) {
        if (!Letter('r') || !Letter('l')) {
            *url = whole;
            return true;
        }
        SkipSpaces();
        if (!More() || Current() != '=') {
            *url = whole;
            return true;
        }
        ++at_;
        SkipSpaces();
    }
    *url = Unquoted();
    return true;
}

}  // namespace

bool RefreshUrl(std::string_view content, std::string_view* url)
{
    RefreshReader reader(content);
    return reader.Url(url);
}
