#include "crawler/LinkText.h"

#include <cstring>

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

// The bytes of a span of the page with its references decoded, up to its first NUL.
class DecodedBytes {
public:
    DecodedBytes(const char* page, PageSpan span)
        : page_(page), at_(span.start), end_(span.start + span.length)
    {
    }

    bool Next(char* byte)
    {
        if (at_ >= end_ || endedByNul_)
            return false;
        const char c = page_[at_];
        if (c == '\0') {
            endedByNul_ = true;
            return false;
        }
        *byte = c;
        int used = 0;
        if (c == '&') {
            const char decoded = ReferenceAt(page_ + at_, end_ - at_, &used);
            if (used > 0)
                *byte = decoded;
        }
        at_ += used > 0 ? used : 1;
        return true;
    }

    bool EndedByNul() const { return endedByNul_; }

private:
    const char* page_;
    int at_;
    int end_;
    bool endedByNul_ = false;
};

bool IsC0ControlOrSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsTitleSpace(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

}  // namespace

bool CleanLinkValue(const char* page, PageSpan span, char* value, int size)
{
    DecodedBytes bytes(page, span);
    int length = 0;
    int kept = 0;   // the length without the C0 controls and spaces at its end
    char c = '\0';
    while (bytes.Next(&c)) {
        if (c == '\t' || c == '\r' || c == '\n')
            continue;
        const bool blank = IsC0ControlOrSpace(c);
        if (blank && length == 0)
            continue;
        if (length >= size - 1) {
            if (blank)
                continue;   // trimmed if nothing follows; if something does, it fails here
            return false;
        }
        value[length++] = c;
        if (!blank)
            kept = length;
    }
    value[kept] = '\0';
    return true;
}

void TitleText::Clear()
{
    length_ = 0;
    spacePending_ = false;
    ended_ = false;
}

void TitleText::Append(const char* page, PageSpan span)
{
    DecodedBytes bytes(page, span);
    char c = '\0';
    while (!ended_ && bytes.Next(&c)) {
        if (IsTitleSpace(c)) {
            spacePending_ = length_ > 0;
            continue;
        }
        if (spacePending_)
            AppendByte(' ');
        spacePending_ = false;
        AppendByte(c);
    }
    if (bytes.EndedByNul())
        ended_ = true;
}

void TitleText::AppendByte(char c)
{
    if (length_ < Capacity)
        bytes_[length_++] = c;
    if (length_ == Capacity)
        ended_ = true;
}

void TitleText::CopyTo(PageCharset charset, char* title) const
{
    int length = WholeCharacterPrefix(bytes_, length_, TextBufferSize - 1, charset);
    while (length > 0 && bytes_[length - 1] == ' ')
        --length;
    std::memcpy(title, bytes_, static_cast<size_t>(length));
    title[length] = '\0';
}
