// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile script text for the literal reader: every literal it gives fits its value and
// ends in a NUL, whatever the quotes, escapes and comments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crawler/page/ScriptLiterals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScriptLiteralReader reader("", 0);
    reader.Restart(reinterpret_cast<const char*>(data), static_cast<int>(size));
    char value[64];
    while (reader.Next(value, sizeof value))
        if (std::memchr(value, '\0', sizeof value) == nullptr)
            std::abort();
    return 0;
}
