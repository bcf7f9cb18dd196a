// SPDX-License-Identifier: GPL-3.0-or-later
// A page's body without the page's own path in it, so that two pages that differ only in
// naming themselves compare as the same body: a directory listing under "current/" or
// "up/" symlinks says "Index of /music/current/" where the directory itself says
// "Index of /music/".
#pragma once

#include <string>
#include <string_view>

// body with every occurrence of path (a URL's path, from the "/" after its host to before
// its "?") removed, in three forms: as written, percent-decoded, and percent-encoded (every
// byte of the decoded path outside A-Z a-z 0-9 "-._~/" as %XX, upper-case hex). An
// occurrence counts where the byte on either side is none of a path's (letters, digits,
// "-._~!$&'()*+,;=:@/%", 0x80 and above) or is the body's end. Gives body itself when
// nothing is removed, else the bytes kept, in *scratch.
std::string_view WithoutOwnPath(std::string_view body, std::string_view path, std::string* scratch);
