// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/page/ScriptLiterals.h"

#include <cstring>

#include "collect/MidiDownload.h"
#include "textutil/TextScan.h"

namespace {

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The value of the digits hex digits at text[at], or -1 when they are not all there.
int HexDigitsAt(const char* text, int length, int at, int digits)
{
    if (at + digits > length)
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The escape whose "\" is at text[at]: writes what it stands for through put, gives the
// bytes it takes.
template <typename Put>
int ReadEscape(const char* text, int length, int at, Put put)
{
    if (at + 1 >= length) {
        put('\\');
        return 1;
    }
    const char c = text[at + 1];
    const int digits = c == 'x' ? 2 : c == 'u' ? 4 : 0;
    if (digits > 0) {
        const int value = HexDigitsAt(text, length, at + 2, digits);
        if (value >= 0 && value < 0x80) {
            put(static_cast<char>(value));
            return 2 + digits;
        }
        put('\\');   // kept as written
        return 1;
    }
    switch (c) {
    case 'n': put('\n'); break;
    case 'r': put('\r'); break;
    case 't': put('\t'); break;
    case 'b': put('\b'); break;
    case 'f': put('\f'); break;
    case 'v': put('\v'); break;
    case '0': put('\0'); break;
    default: put(c); break;
    }
    return 2;
}

// Where the comment that starts at text[at] ends, or at itself when none starts there.
int CommentEnd(const char* text, int length, int at, bool atLineStart)
{
    const auto startsWith = [&](const char* marker) {
        const int size = static_cast<int>(std::strlen(marker));
        return at + size <= length && std::memcmp(text + at, marker, static_cast<size_t>(size)) == 0;
    };
    const bool toLineEnd = startsWith("//") || startsWith("<!--") || (atLineStart && startsWith("-->"));
    if (toLineEnd) {
        while (at < length && !IsLineEnd(text[at]))
            ++at;
        return at;
    }
    if (startsWith("/*")) {
        const char* close = nullptr;
        for (int i = at + 2; i + 1 < length && !close; ++i)
            if (text[i] == '*' && text[i + 1] == '/')
                close = text + i;
        return close ? static_cast<int>(close - text) + 2 : length;
    }
    return at;
}

// A bare suffix such as ".mid" names no file.
bool IsBareSuffix(const char* text)
{
    return text[0] == '.' && !std::strchr(text, '/');
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// The literal, trimmed, into value when it is a MIDI link.
bool GiveIfMidiLink(const char* literal, int length, char* value, int size)
{
    int start = 0;
    while (start < length && IsBlank(literal[start]))
        ++start;
    while (length > start && IsBlank(literal[length - 1]))
        --length;
    if (length - start > size - 1 || std::memchr(literal + start, '\0', static_cast<size_t>(length - start)))
        return false;
    std::memcpy(value, literal + start, static_cast<size_t>(length - start));
    value[length - start] = '\0';
    return !IsBareSuffix(value) && IsMidiLink(value) == 1;
}

}  // namespace

void ScriptLiteralReader::Restart(const char* text, int length)
{
    text_ = text;
    length_ = length > 0 ? length : 0;
    position_ = 0;
    innerPending_ = false;
}

bool ScriptLiteralReader::Next(char* value, int size)
{
    char inner[ScriptLiteralSize];
    for (;;) {
        if (innerPending_) {
            int innerLength = 0;
            if (ReadQuoted(literal_, literalLength_, &innerPosition_, false, inner, &innerLength)) {
                if (GiveIfMidiLink(inner, innerLength, value, size))
                    return true;
                continue;
            }
            innerPending_ = false;
        }
        if (!ReadQuoted(text_, length_, &position_, true, literal_, &literalLength_))
            return false;
        innerPending_ = true;
        innerPosition_ = 0;
        if (GiveIfMidiLink(literal_, literalLength_, value, size))
            return true;
    }
}

// A quote that a line end meets before its closing quote opens no literal: the scan goes
// on after that line end.
bool ScriptLiteralReader::ReadQuoted(const char* text, int length, int* at, bool code,
                                     char* literal, int* literalLength)
{
    bool lineStart = *at == 0;
    for (int i = *at; i < length;) {
        const char c = text[i];
        if (code && (c == '/' || c == '<' || c == '-')) {
            const int end = CommentEnd(text, length, i, lineStart);
            if (end > i) {
                i = end;
                continue;
            }
        }
        if (IsLineEnd(c) || c == ' ' || c == '\t') {
            lineStart = lineStart || IsLineEnd(c);
            ++i;
            continue;
        }
        lineStart = false;
        if (c != '\'' && c != '"') {
            ++i;
            continue;
        }
        int kept = 0;
        const auto put = [&](char byte) {
            if (kept < ScriptLiteralSize)
                literal[kept++] = byte;
        };
        int j = i + 1;
        while (j < length && text[j] != c && !IsLineEnd(text[j])) {
            if (code && text[j] == '\\')
                j += ReadEscape(text, length, j, put);
            else
                put(text[j++]);
        }
        if (j < length && text[j] == c) {
            *at = j + 1;
            *literalLength = kept;
            return true;
        }
        i = j;   // unclosed: no literal
    }
    *at = length;
    return false;
}
