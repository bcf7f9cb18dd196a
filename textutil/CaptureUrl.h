// SPDX-License-Identifier: GPL-3.0-or-later
// Captures in web archives: http://archive.example/web/20010305123456id_/http://www.site.jp/a.mid
// serves, as the archive saw it then, the original URL after the timestamp and its
// modifier. Every link of an archived page is rewritten so; a capture is known by its
// original, whatever the timestamp and modifier.
#pragma once

#include <string>
#include <string_view>

#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

// Digits of a timestamp that names one capture: a shorter one asks the archive for the
// nearest.
constexpr int WholeTimestampDigits = 14;

struct Capture {
    UrlPart origin;      // of the archive: "http://archive.example"
    UrlPart timestamp;   // 4 to 14 digits
    UrlPart modifier;    // empty, or two lower-case letters and "_": "id_", "im_"
    char original[TextBufferSize];   // the original URL's normal form
};

// Whether url (a normal form) is a capture on any host: its path is "/web/", a timestamp,
// its modifier, "/" and an absolute http or https URL that has a normal form with a host,
// the query of url being the original's.
bool SplitCapture(const char* url, Capture* capture);

// A capture's key as a song (key, of a URL's normal form, into songKey, 256 bytes):
// the archive's origin, "/web/" and the original, so that a song is one whatever capture
// links it. Any other URL, or a capture whose key would not fit, is its own.
void CaptureSongKey(const char* key, char* songKey);

// A capture's key as a page: as its song key, with a 14-digit timestamp kept after "/web/"
// (two captures of a page may differ); the modifier goes.
void CapturePageKey(const char* key, char* pageKey);

// text with every "/web/<timestamp><modifier>/" written as "/web/", into *reduced: the
// same page captured at another time then reads alike. Gives text itself when there is none.
std::string_view WithoutCaptureTimes(std::string_view text, std::string* reduced);
