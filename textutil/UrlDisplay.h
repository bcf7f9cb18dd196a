// SPDX-License-Identifier: GPL-3.0-or-later
// A URL as the status line shows it: a host the lists hold in its A-label form is shown in
// its own script again, as it was written.
#pragma once

#include <string>

// url with each A-label ("xn--…") of its host decoded into UTF-8; any other text, and a
// host that does not decode, as it is.
std::string UrlForDisplay(const char* url);
