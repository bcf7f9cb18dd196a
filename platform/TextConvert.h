// SPDX-License-Identifier: GPL-3.0-or-later
// Converting text of a named charset ("CP932", "EUC-JP", "ISO-8859-1", ...) to and from
// UTF-8, through the C library's iconv.
#pragma once

#include <cstddef>
#include <string>

// bytes[0, length) of charset into *utf8; false, with *utf8 undefined, when a byte sequence
// is not a character of charset or the charset is unknown.
bool DecodeToUtf8(const char* charset, const char* bytes, std::size_t length, std::string* utf8);

// UTF-8 text into charset; false when a character is not one of charset's.
bool EncodeExactly(const char* charset, const std::string& utf8, std::string* encoded);

// UTF-8 text into charset, each character charset cannot hold (and each byte that is no
// UTF-8) as "?"; false when the charset is unknown.
bool EncodeFromUtf8(const char* charset, const std::string& utf8, std::string* encoded);
