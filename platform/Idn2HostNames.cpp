// SPDX-License-Identifier: GPL-3.0-or-later
// Host name conversion through libidn2, whose UTF-8 functions read no locale.
#include <idn2.h>

#include <cstdlib>
#include <string>

#include "platform/HostNames.h"

namespace {

// Owns a text libidn2 allocated.
struct Idn2Text {
    char* text = nullptr;
    ~Idn2Text() { idn2_free(text); }
};

}  // namespace

bool HostToAscii(const char* host, int length, std::string* ascii)
{
    const std::string name(host, static_cast<std::size_t>(length));
    Idn2Text converted;
    if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(name.c_str()),
                       reinterpret_cast<uint8_t**>(&converted.text), IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) !=
        IDN2_OK)
        return false;
    *ascii = converted.text;
    return !ascii->empty();
}

bool HostToUnicode(const std::string& host, std::string* unicode)
{
    Idn2Text converted;
    if (idn2_to_unicode_8z8z(host.c_str(), &converted.text, 0) != IDN2_OK)
        return false;
    *unicode = converted.text;
    return true;
}
