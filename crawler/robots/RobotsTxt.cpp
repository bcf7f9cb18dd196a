// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/robots/RobotsTxt.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "textutil/AsciiCase.h"

namespace {

constexpr char ProductToken[] = "tunehound";

bool IsHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(unsigned char c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// RFC 3986's unreserved characters: the only ones whose escape means the character itself.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEscape(unsigned char byte, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// Appends text in the one form that rules and paths are compared in: bytes of 0x80 and
// above as their escape, escapes of unreserved characters decoded, every other escape with
// upper-case hex digits, and a "%" that begins no escape as the escape of "%". A "$" is a
// literal everywhere it reaches here; a "*" is one in a path only, so a rule matches a
// path's "*" and "$" by %2A and %24, and its own "*" stays the wildcard.
void AppendComparable(std::string_view text, bool isPattern, std::string& out)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) &&
            IsHexDigit(text[i + 2])) {
            const unsigned char decoded =
                static_cast<unsigned char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            if (IsUnreserved(decoded))
                out += static_cast<char>(decoded);
            else
                AppendEscape(decoded, out);
            i += 2;
        } else if (c >= 0x80 || c == '%' || c == '$' || (c == '*' && !isPattern)) {
            AppendEscape(c, out);
        } else {
            out += static_cast<char>(c);
        }
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The product token a User-agent value names: its leading letters, "_" and "-", so that
// "Tunehound/1.1" names "Tunehound".
std::string_view ProductTokenOf(std::string_view value)
{
    size_t length = 0;
    while (length < value.size()) {
        const char c = value[length];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            break;
        ++length;
    }
    return value.substr(0, length);
}

// The text that is parsed: at most RobotsTxtParseLimit bytes of whole lines, without a BOM.
std::string_view ParsedPart(const unsigned char* text, size_t length)
{
    std::string_view part(reinterpret_cast<const char*>(text), length);
    if (part.size() >= RobotsTxtParseLimit) {
        part = part.substr(0, RobotsTxtParseLimit);
        const size_t lastLineEnd = part.find_last_of("\r\n");
        part = part.substr(0, lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1);
    }
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (part.substr(0, byteOrderMark.size()) == byteOrderMark)
        part.remove_prefix(byteOrderMark.size());
    return part;
}

// Takes the next line off text, without its line end. CR LF reads as a line end and an
// empty line, which changes nothing.
std::string_view TakeLine(std::string_view* text)
{
    const size_t lineEnd = std::min(text->find_first_of("\r\n"), text->size());
    const std::string_view line = text->substr(0, lineEnd);
    text->remove_prefix(std::min(lineEnd + 1, text->size()));
    return line;
}

// Splits a line into its key and value around the first ":", without the comment and the
// blanks around each; false for a line with no ":" before its comment.
bool ReadRecord(std::string_view line, std::string_view* key, std::string_view* value)
{
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    *key = Trim(line.substr(0, colon));
    *value = Trim(line.substr(colon + 1));
    return true;
}

}  // namespace

RobotsRules RobotsRules::Parse(const unsigned char* text, size_t length)
{
    RobotsRules ours;
    RobotsRules anyAgent;
    bool ourGroupFound = false;
    bool readingAgents = false;   // the last record was a User-agent line
    bool groupIsOurs = false;
    bool groupIsAnyAgent = false;
    std::string_view rest = ParsedPart(text, length);
    while (!rest.empty()) {
        std::string_view key, value;
        if (!ReadRecord(TakeLine(&rest), &key, &value))
            continue;
        const bool allow = EqualsIgnoringAsciiCase(key, "allow");
        if (EqualsIgnoringAsciiCase(key, "user-agent")) {
            if (!readingAgents)
                groupIsOurs = groupIsAnyAgent = false;
            readingAgents = true;
            if (value == "*")
                groupIsAnyAgent = true;
            else if (EqualsIgnoringAsciiCase(ProductTokenOf(value), ProductToken))
                groupIsOurs = ourGroupFound = true;
        } else if (allow || EqualsIgnoringAsciiCase(key, "disallow")) {
            readingAgents = false;
            if (groupIsOurs)
                ours.AddRule(value, allow);
            if (groupIsAnyAgent)
                anyAgent.AddRule(value, allow);
        }
    }

    RobotsRules& chosen = ourGroupFound ? ours : anyAgent;
    chosen.SortByPrecedence();
    return std::move(chosen);
}

// The first rule that matches is then the longest, and an Allow on a tie.
void RobotsRules::SortByPrecedence()
{
    std::stable_sort(rules_.begin(), rules_.end(), [](const Rule& a, const Rule& b) {
        if (a.writtenLength != b.writtenLength)
            return a.writtenLength > b.writtenLength;
        return a.allow && !b.allow;
    });
}

void RobotsRules::AddRule(std::string_view value, bool allow)
{
    if (value.empty())   // an empty rule is no rule
        return;
    Rule rule;
    rule.writtenLength = value.size();
    rule.allow = allow;
    rule.anchored = value.back() == '$';
    if (rule.anchored)
        value.remove_suffix(1);
    AppendComparable(value, true, rule.pattern);
    rule.literalHead = std::min(rule.pattern.find('*'), rule.pattern.size());
    rules_.push_back(std::move(rule));
}

// Each piece of the pattern between two "*" is taken at its earliest place after the piece
// before it: that leaves the most room for the rest, so the pattern matches exactly when
// this finds it, and no piece is searched for twice.
bool RobotsRules::Matches(const Rule& rule, const std::string& path)
{
    const std::string_view text = path;
    std::string_view pattern = rule.pattern;
    if (text.compare(0, rule.literalHead, pattern.substr(0, rule.literalHead)) != 0)
        return false;
    if (rule.literalHead == pattern.size())
        return !rule.anchored || text.size() == rule.literalHead;

    size_t position = rule.literalHead;
    pattern.remove_prefix(rule.literalHead + 1);
    for (size_t star; (star = pattern.find('*')) != std::string_view::npos;
         pattern.remove_prefix(star + 1)) {
        const size_t found = text.find(pattern.substr(0, star), position);
        if (found == std::string_view::npos)
            return false;
        position = found + star;
    }
    if (!rule.anchored)
        return text.find(pattern, position) != std::string_view::npos;
    return text.size() - position >= pattern.size() &&
           text.substr(text.size() - pattern.size()) == pattern;
}

bool RobotsRules::Allows(const char* pathAndQuery) const
{
    if (std::strcmp(pathAndQuery, "/robots.txt") == 0)
        return true;
    std::string path;
    AppendComparable(pathAndQuery, false, path);
    for (const Rule& rule : rules_)
        if (Matches(rule, path))
            return rule.allow;
    return true;
}
