// SPDX-License-Identifier: GPL-3.0-or-later
// Converting text of a named charset ("CP932", "EUC-JP", "ISO-8859-1", ...) to and from
// UTF-8, through the C library's iconv.
#pragma once

#include <cstddef>
#include <string>

// A conversion from one charset to another, kept open from one text to the next, for a
// caller that converts many.
class TextConverter {
public:
    TextConverter(const char* to, const char* from);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    // bytes[0, length) into *out; false, with *out undefined, when a byte sequence is not a
    // character of the source charset, a character has none in the target charset, or
    // either charset is unknown.
    bool Convert(const char* bytes, std::size_t length, std::string* out);

private:
    void* descriptor_;   // the iconv_t
};

// bytes[0, length) of charset into *utf8; false, with *utf8 undefined, when a byte sequence
// is not a character of charset or the charset is unknown.
bool DecodeToUtf8(const char* charset, const char* bytes, std::size_t length, std::string* utf8);

// UTF-8 text into charset; false when a character is not one of charset's.
bool EncodeExactly(const char* charset, const std::string& utf8, std::string* encoded);
