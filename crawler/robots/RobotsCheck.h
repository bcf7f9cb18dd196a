// SPDX-License-Identifier: GPL-3.0-or-later
// The crawl's question before each request: does the robots.txt of the URL's origin let
// Tunehound fetch it? Asked on the search thread only.
#pragma once

#include <string>

// 1 when url may be fetched; 0 after showing in the status line that robots.txt excludes
// it. The first question for an origin GETs its /robots.txt, without a status line.
int RobotsAllow(const char* url);
// The same without a status line.
bool RobotsPermit(const char* url);

// Whether RobotsPermit(url) can answer without a GET; when it cannot, *robotsUrl receives
// the URL of the robots.txt it would fetch first.
bool RobotsKnown(const char* url, std::string* robotsUrl);

// Whether robots.txt is read at all (tunehound-cli search --no-robots turns it off).
void ReadRobotsTxt(bool read);

// Made at the start of each search: origins whose robots.txt answered 5xx are asked again.
void RetryRobotsServerErrors();
