// SPDX-License-Identifier: GPL-3.0-or-later
// Host names written in any script, in the A-label form that DNS and HTTP carry
// (UTS #46 non-transitional processing of IDNA2008), and back for display; the same
// whatever the locale.
#pragma once

#include <string>

// host[0, length), UTF-8 ("ドメイン.example", "Bücher.example"), into its A-label form in
// lower case ("xn--eckwd4c7c.example", "xn--bcher-kva.example"); false when it is no
// UTF-8 or names no host that can be converted.
bool HostToAscii(const char* host, int length, std::string* ascii);

// host's labels that are A-labels ("xn--…") decoded into UTF-8, the others as they are;
// false, with *unicode untouched, when one does not decode.
bool HostToUnicode(const std::string& host, std::string* unicode);
