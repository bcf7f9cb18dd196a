// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 digests in lower-case hex, for comparing in tests.
#pragma once

#include <string>

#include "platform/Sha256.h"

inline std::string DigestHex(const Sha256Digest& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

inline std::string Sha256Hex(const std::string& bytes)
{
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    Sha256Digest digest = {};
    return hash.Finish(&digest) ? DigestHex(digest) : std::string();
}
