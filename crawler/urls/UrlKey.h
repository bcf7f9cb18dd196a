// SPDX-License-Identifier: GPL-3.0-or-later
// The key of a link: its normal form without the query parameters and path parameters that
// carry session ids, so that a site which writes a fresh session id into every link it
// serves still has each page once in the lists. The lists, the catalogue and the MIDI
// once-a-run set hold keys; requests go out as the link was written.
#pragma once

// Writes url's key into key (256 bytes, apart from url). url is a normal form (or any text
// of at most 255 bytes); its key is never longer. A query piece (between "&"s) is dropped
// when the text before its first "=", in any case, is
//   PHPSESSID or JSESSIONID, and its value is 16 or more letters, digits, ".", "-" and "_";
//   ASPSESSIONID followed by one or more letters, CFID or CFTOKEN, whatever its value;
//   sid or sessionid, and its value is 16 or more ASCII letters and digits.
// ";jsessionid=" in any case, with its value up to the next ";", "/", "?" or the end, is
// dropped from the path. No escape is decoded. The other pieces keep their text and order;
// a query left with no text loses its "?".
void UrlKey(const char* url, char* key);

// The key url has as a page of the lists: its UrlKey, a capture's in a web archive as
// CapturePageKey makes it (textutil/CaptureUrl.h), so that the captures of one page at one
// time are one page.
void PageKey(const char* url, char* key);
