// SPDX-License-Identifier: GPL-3.0-or-later
// Telling UTF-8 text from bytes of another charset.
#pragma once

#include <string_view>

// text is well-formed UTF-8: every character in its shortest form, none a surrogate or past
// U+10FFFF.
bool IsUtf8(std::string_view text);
