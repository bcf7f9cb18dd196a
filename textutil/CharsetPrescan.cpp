// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/CharsetPrescan.h"

#include <cstring>
#include <string>

#include "textutil/AsciiCase.h"
#include "textutil/EncodingLabels.h"

namespace {

bool IsPrescanSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One step of the prescan over page[0, end). Every move past the end ends the whole
// prescan without a charset: a declaration cut by the end names nothing.
class Prescan {
public:
    Prescan(const char* page, int end) : page_(page), end_(end) {}

    bool Run(PageCharset* charset);

private:
    enum class Got { Attribute, None, End };

    bool StartsWith(const char* lowerCaseText) const;
    bool Advance() { return ++at_ < end_; }
    bool SkipSpaces();
    bool SkipPast(const char* text);
    Got GetAttribute(std::string* name, std::string* value);
    Got ReadNameRest(std::string* name, std::string* value);
    Got ReadValue(std::string* value);
    bool ReadMeta(bool* found, PageCharset* charset);
    bool ReadTag();

    const char* page_;
    const int end_;
    int at_ = 0;
};

bool Prescan::StartsWith(const char* lowerCaseText) const
{
    const int length = static_cast<int>(std::strlen(lowerCaseText));
    if (end_ - at_ < length)
        return false;
    for (int i = 0; i < length; ++i)
        if (LowerCaseAscii(page_[at_ + i]) != lowerCaseText[i])
            return false;
    return true;
}

bool Prescan::SkipSpaces()
{
    while (at_ < end_ && IsPrescanSpace(page_[at_]))
        ++at_;
    return at_ < end_;
}

// Moves to the last byte of the next text at or after the position.
bool Prescan::SkipPast(const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    for (; at_ + length <= end_; ++at_)
        if (std::memcmp(page_ + at_, text, static_cast<std::size_t>(length)) == 0) {
            at_ += length - 1;
            return true;
        }
    return false;
}

// Names and values come in lower case; the position is left on the byte that ended the
// attribute, or after a quoted value's closing quote.
Prescan::Got Prescan::GetAttribute(std::string* name, std::string* value)
{
    name->clear();
    value->clear();
    while (at_ < end_ && (IsPrescanSpace(page_[at_]) || page_[at_] == '/'))
        ++at_;
    if (at_ >= end_)
        return Got::End;
    if (page_[at_] == '>')
        return Got::None;
    name->push_back(LowerCaseAscii(page_[at_]));   // even an "=": a name is never empty
    if (!Advance())
        return Got::End;
    return ReadNameRest(name, value);
}

Prescan::Got Prescan::ReadNameRest(std::string* name, std::string* value)
{
    for (;;) {
        const char c = page_[at_];
        if (c == '=')
            break;
        if (c == '/' || c == '>')
            return Got::Attribute;
        if (IsPrescanSpace(c)) {
            if (!SkipSpaces())
                return Got::End;
            if (page_[at_] != '=')
                return Got::Attribute;
            break;
        }
        name->push_back(LowerCaseAscii(c));
        if (!Advance())
            return Got::End;
    }
    if (!Advance() || !SkipSpaces())   // past the "=" and the spaces after it
        return Got::End;
    return ReadValue(value);
}

Prescan::Got Prescan::ReadValue(std::string* value)
{
    const char first = page_[at_];
    if (first == '"' || first == '\'') {
        for (;;) {
            if (!Advance())
                return Got::End;
            if (page_[at_] == first) {
                ++at_;
                return Got::Attribute;
            }
            value->push_back(LowerCaseAscii(page_[at_]));
        }
    }
    if (first == '>')
        return Got::Attribute;
    for (;;) {
        value->push_back(LowerCaseAscii(page_[at_]));
        if (!Advance())
            return Got::End;
        if (IsPrescanSpace(page_[at_]) || page_[at_] == '>')
            return Got::Attribute;
    }
}

// The attributes of a <meta>, the position on the byte after "<meta". False at the end.
// *found when they declare a charset as a browser takes it: charset=, or a content's
// charset with http-equiv="content-type"; an attribute named twice counts once.
bool Prescan::ReadMeta(bool* found, PageCharset* charset)
{
    enum class Pragma { Unknown, Needed, NotNeeded };
    enum class Declared { Nothing, NoEncoding, Encoding };
    bool seenHttpEquiv = false, seenContent = false, seenCharset = false;
    bool gotPragma = false;
    Pragma needPragma = Pragma::Unknown;
    Declared declared = Declared::Nothing;
    PageCharset named = PageCharset::Utf8;
    std::string name;
    std::string value;
    for (;;) {
        const Got got = GetAttribute(&name, &value);
        if (got == Got::End)
            return false;
        if (got == Got::None)
            break;
        if (name == "http-equiv" && !seenHttpEquiv) {
            seenHttpEquiv = true;
            gotPragma = value == "content-type";
        } else if (name == "content" && !seenContent) {
            seenContent = true;
            PageCharset inContent = PageCharset::Utf8;
            if (declared == Declared::Nothing && CharsetOfMetaContent(value, &inContent)) {
                named = inContent;
                declared = Declared::Encoding;
                needPragma = Pragma::Needed;
            }
        } else if (name == "charset" && !seenCharset) {
            seenCharset = true;
            declared = CharsetOfLabel(value, &named) ? Declared::Encoding : Declared::NoEncoding;
            needPragma = Pragma::NotNeeded;
        }
    }
    *found = needPragma != Pragma::Unknown && (needPragma != Pragma::Needed || gotPragma) &&
             declared == Declared::Encoding;
    if (*found)
        *charset = named;
    return true;
}

// Another tag's attributes are read, so that a "charset" in them is never taken. The
// position is on the byte after "<" or "</".
bool Prescan::ReadTag()
{
    while (at_ < end_ && !IsPrescanSpace(page_[at_]) && page_[at_] != '>')
        ++at_;
    std::string name;
    std::string value;
    for (;;) {
        const Got got = GetAttribute(&name, &value);
        if (got == Got::End)
            return false;
        if (got == Got::None)
            return true;
    }
}

bool Prescan::Run(PageCharset* charset)
{
    for (; at_ < end_; ++at_) {
        bool going = true;
        if (StartsWith("<!--")) {
            at_ += 2;   // "<!-->" ends where it begins
            going = SkipPast("-->");
        } else if (StartsWith("<meta") && end_ - at_ > 5 &&
                   (IsPrescanSpace(page_[at_ + 5]) || page_[at_ + 5] == '/')) {
            at_ += 5;
            bool found = false;
            going = ReadMeta(&found, charset);
            if (found)
                return true;
        } else if (page_[at_] == '<' && end_ - at_ > 1 &&
                   (IsAsciiLetter(page_[at_ + 1]) ||
                    (page_[at_ + 1] == '/' && end_ - at_ > 2 && IsAsciiLetter(page_[at_ + 2])))) {
            at_ += page_[at_ + 1] == '/' ? 2 : 1;
            going = ReadTag();
        } else if (StartsWith("<!") || StartsWith("</") || StartsWith("<?")) {
            going = SkipPast(">");
        }
        if (!going)
            return false;
    }
    return false;
}

}  // namespace

bool PrescanCharset(const char* page, int length, PageCharset* charset)
{
    Prescan prescan(page, length < PrescanLength ? length : PrescanLength);
    return prescan.Run(charset);
}

bool CharsetOfMetaContent(std::string_view content, PageCharset* charset)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t found = std::string_view::npos;
        for (std::size_t i = at; i + 7 <= content.size() && found == std::string_view::npos; ++i)
            if (EqualsIgnoringAsciiCase(content.substr(i, 7), "charset"))
                found = i;
        if (found == std::string_view::npos)
            return false;
        at = found + 7;
        while (at < content.size() && IsPrescanSpace(content[at]))
            ++at;
        if (at < content.size() && content[at] == '=')
            break;
    }
    ++at;
    while (at < content.size() && IsPrescanSpace(content[at]))
        ++at;
    if (at >= content.size())
        return false;
    const char quote = content[at];
    if (quote == '"' || quote == '\'') {
        const std::size_t close = content.find(quote, at + 1);
        return close != std::string_view::npos &&
               CharsetOfLabel(content.substr(at + 1, close - at - 1), charset);
    }
    std::size_t end = at;
    while (end < content.size() && !IsPrescanSpace(content[end]) && content[end] != ';')
        ++end;
    return CharsetOfLabel(content.substr(at, end - at), charset);
}
