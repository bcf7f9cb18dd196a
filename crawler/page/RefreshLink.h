// SPDX-License-Identifier: GPL-3.0-or-later
// The page a refresh leads to: the content of a <meta http-equiv="refresh">, or an HTTP
// Refresh header, read as a browser reads it ("0; url=new/", "5;URL='a.html'", "0, next.html").
#pragma once

#include <string_view>

// The URL text of content: after the time (digits, an optional fraction, or a fraction
// alone), a ";", "," or white space, then the URL, "url=" before it optional in any case,
// a quote around it cut. False when content is no refresh, or one that names no URL (it
// reloads the page itself).
bool RefreshUrl(std::string_view content, std::string_view* url);
