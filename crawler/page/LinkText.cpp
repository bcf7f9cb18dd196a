// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/LinkText.h"

#include <cstring>
#include <string_view>

#include "textutil/AsciiCase.h"
#include "textutil/UrlParts.h"

namespace {

struct NamedReference {
    const char* text;
    char byte;
};

const NamedReference namedReferences[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

constexpr int LargestDecodedValue = 127;

int DigitValue(char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte "&#...;" at text[0, length) stands for, and its length in *used; *used is 0
// when there is no such reference there or its value is not 1 to 127.
char NumericReferenceAt(const char* text, int length, int* used)
{
    *used = 0;
    int at = 2;
    const bool hexadecimal = at < length && (text[at] == 'x' || text[at] == 'X');
    if (hexadecimal)
        ++at;
    const int digitsStart = at;
    int value = 0;
    for (int digit; at < length && (digit = DigitValue(text[at], hexadecimal)) >= 0; ++at)
        value = value > LargestDecodedValue ? value : value * (hexadecimal ? 16 : 10) + digit;
    if (at == digitsStart || at >= length || text[at] != ';' || value < 1 ||
        value > LargestDecodedValue)
        return '\0';
    *used = at + 1;
    return static_cast<char>(value);
}

// The byte the reference starting with the "&" at text[0] stands for, as above.
char ReferenceAt(const char* text, int length, int* used)
{
    if (length > 1 && text[1] == '#')
        return NumericReferenceAt(text, length, used);
    for (const NamedReference& named : namedReferences) {
        const int size = static_cast<int>(std::strlen(named.text));
        if (size <= length && std::memcmp(text, named.text, static_cast<size_t>(size)) == 0) {
            *used = size;
            return named.byte;
        }
    }
    *used = 0;
    return '\0';
}

// The bytes that no rule changes: no C0 control, space, NUL or "&". A URL is mostly runs
// of them, copied whole; a title, mostly short words.
struct PlainBytes {
    bool of[256];
};

constexpr PlainBytes MakePlainBytes()
{
    PlainBytes plain{};
    for (int c = 0x21; c < 256; ++c)
        plain.of[c] = c != '&';
    return plain;
}

constexpr PlainBytes plainBytes = MakePlainBytes();

// Where the run of plain bytes from at on ends.
int PlainRunEnd(const char* text, int at, int length)
{
    while (at < length && plainBytes.of[static_cast<unsigned char>(text[at])])
        ++at;
    return at;
}

// Reads the byte at text[*at] (*at < length), a character reference there decoded, and
// moves *at past it; false at a NUL.
inline bool ReadByte(const char* text, int length, int* at, char* byte)
{
    const char c = text[*at];
    *byte = c;
    if (plainBytes.of[static_cast<unsigned char>(c)]) {
        ++*at;
        return true;
    }
    if (c == '\0')
        return false;
    int used = 0;
    if (c == '&') {
        const char decoded = ReferenceAt(text + *at, length - *at, &used);
        if (used > 0)
            *byte = decoded;
    }
    *at += used > 0 ? used : 1;
    return true;
}

bool IsC0ControlOrSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsTitleSpace(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

}  // namespace

namespace {

// A link value being written into value (size bytes): tab, CR and LF dropped, C0 controls
// and spaces trimmed at either end, as a browser's URL parser does.
class LinkValueWriter {
public:
    LinkValueWriter(char* value, int size) : value_(value), size_(size) {}

    // False when c does not fit; trailing blanks past the room are trimmed anyway.
    bool Put(char c)
    {
        if (c == '\t' || c == '\r' || c == '\n')
            return true;
        const bool blank = IsC0ControlOrSpace(c);
        if (blank && length_ == 0)
            return true;
        if (length_ >= size_ - 1)
            return blank;   // trimmed if nothing follows; if something does, it fails then
        value_[length_++] = c;
        if (!blank)
            kept_ = length_;
        return true;
    }

    // Bytes of which none is blank, nor a tab, CR or LF.
    bool PutPlain(const char* bytes, int count)
    {
        if (count > size_ - 1 - length_)
            return false;
        std::memcpy(value_ + length_, bytes, static_cast<size_t>(count));
        length_ += count;
        kept_ = length_;
        return true;
    }

    void End() { value_[kept_] = '\0'; }

private:
    char* const value_;
    const int size_;
    int length_ = 0;
    int kept_ = 0;   // the length without the C0 controls and spaces at its end
};

}  // namespace

bool CleanLinkValue(const char* page, PageSpan span, char* value, int size)
{
    const char* text = page + span.start;
    LinkValueWriter writer(value, size);
    char c = '\0';
    for (int at = 0; at < span.length;) {
        const int runEnd = PlainRunEnd(text, at, span.length);
        if (runEnd > at) {
            if (!writer.PutPlain(text + at, runEnd - at))
                return false;
            at = runEnd;
            continue;
        }
        if (!ReadByte(text, span.length, &at, &c))
            break;
        if (!writer.Put(c))
            return false;
    }
    writer.End();
    return true;
}

bool CleanDecodedLinkValue(std::string_view text, char* value, int size)
{
    LinkValueWriter writer(value, size);
    for (const char c : text)
        if (!writer.Put(c))
            return false;
    writer.End();
    return true;
}

int DecodeCharacterReferences(const char* page, PageSpan span, char* text, int size)
{
    const char* from = page + span.start;
    int length = 0;
    char c = '\0';
    for (int at = 0; at < span.length && length < size - 1 && ReadByte(from, span.length, &at, &c);)
        text[length++] = c;
    text[length] = '\0';
    return length;
}

void TitleText::Clear()
{
    length_ = 0;
    digest_ = EmptyDigest;
    spacePending_ = false;
    ended_ = false;
}

// Works on copies of the members: the bytes stored could otherwise be taken to change them.
// The plain bytes after a byte that is no white space are taken as one run. Past the room
// for them bytes still count in the digest.
void TitleText::Append(const char* page, PageSpan span)
{
    const char* text = page + span.start;
    char* const bytes = bytes_;
    int length = length_;
    std::uint64_t digest = digest_;
    bool spacePending = spacePending_;
    const auto take = [&](char byte) {
        digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ull;   // FNV-1a
        if (length < Capacity)
            bytes[length++] = byte;
    };
    char c = '\0';
    for (int at = 0; !ended_ && at < span.length;) {
        if (!ReadByte(text, span.length, &at, &c)) {
            ended_ = true;   // by a NUL
            break;
        }
        if (IsTitleSpace(c)) {
            spacePending = length > 0;
            continue;
        }
        if (spacePending)
            take(' ');
        spacePending = false;
        take(c);
        while (at < span.length && plainBytes.of[static_cast<unsigned char>(text[at])])
            take(text[at++]);
    }
    length_ = length;
    digest_ = digest;
    spacePending_ = spacePending;
}

void TitleText::CopyTo(PageCharset charset, char* title) const
{
    const int longest = TextBufferSize - 1;
    int length = length_ > longest ? WholeCharacterPrefix(bytes_, length_, longest, charset)
                                   : length_;
    while (length > 0 && bytes_[length - 1] == ' ')
        --length;
    std::memcpy(title, bytes_, static_cast<size_t>(length));
    title[length] = '\0';
}

void ReadBackslashesAsSlashes(char* value, PageCharset charset)
{
    if (!std::strchr(value, '\\'))
        return;
    const int length = static_cast<int>(std::strlen(value));
    const UrlPart scheme = SplitUrl(value, length).scheme;
    if (scheme.Defined()) {
        const std::string_view name(scheme.start, static_cast<std::size_t>(scheme.length));
        if (!EqualsIgnoringAsciiCase(name, "http") && !EqualsIgnoringAsciiCase(name, "https"))
            return;
    }
    for (int at = 0; at < length && value[at] != '?' && value[at] != '#';) {
        if (value[at] == '\\')
            value[at] = '/';
        at += charset == PageCharset::ShiftJis ? CharacterLength(value, length, at, charset) : 1;
    }
}
