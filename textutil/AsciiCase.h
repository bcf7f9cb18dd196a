// ASCII letter case, for the names and keys that protocols compare without regard to case;
// every byte but A to Z stays as it is, whatever the locale.
#pragma once

#include <string_view>

char LowerCaseAscii(char c);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
