// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a string literal, NULs inside it included.
#pragma once

#include <cstddef>
#include <string>

template <size_t Size>
std::string LiteralBytes(const char (&literal)[Size])
{
    return std::string(literal, Size - 1);
}
