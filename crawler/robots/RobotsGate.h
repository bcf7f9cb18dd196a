// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the crawl may fetch a URL, by the robots.txt of the URL's origin (scheme, host and
// port), fetched once per origin and kept for the run. Only the search thread asks, so
// nothing here is locked.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "crawler/robots/RobotsTxt.h"

// How the GET of an origin's /robots.txt ended, as a RobotsFetch reports it.
enum RobotsFetchOutcome {
    RobotsBody,          // a 2xx response; its body is the file
    RobotsClientError,   // a 4xx response: everything is allowed
    RobotsServerError,   // a 5xx response: nothing is, until ForgetServerErrors
    RobotsNotFetched,    // no response at all (no name, no connection, TLS, a time-out):
                         // everything is allowed, and the origin's GETs fail on their own
    RobotsFetchStopped,  // the search was stopped during the GET: nothing is kept, and the
                         // URL counts as allowed (its own GET then fails as every GET after
                         // a stop does)
};

// GETs url (redirects followed) into buffer, ending the transfer once capacity bytes have
// come; *length receives the body's bytes for RobotsBody.
using RobotsFetch = RobotsFetchOutcome (*)(const char* url, unsigned char* buffer,
                                           unsigned int capacity, unsigned int* length);

class RobotsGate {
public:
    explicit RobotsGate(RobotsFetch fetch);

    // Whether url may be fetched. The first question for an origin fetches its robots.txt.
    // A URL that is not http or https with a host is allowed: it is not the gate's to refuse.
    bool MayFetch(const char* url);

    // Whether MayFetch(url) can answer without a GET; when it cannot, *robotsUrl receives the
    // URL of the robots.txt it would fetch.
    bool Knows(const char* url, std::string* robotsUrl);

    // Forgets the origins whose robots.txt answered 5xx, so that the next question for
    // each fetches it again; made at each search start.
    void ForgetServerErrors();

private:
    enum Verdict { FollowRules, AllowAll, DisallowAll };
    struct Origin {
        Verdict verdict = AllowAll;
        RobotsRules rules;
    };

    // Looks up the origin of url, fetching its robots.txt on the first question; null when
    // url has none, or the fetch was stopped. The fetch lets other questions be asked
    // meanwhile (a fetch ahead asks at every GET's end), so it keeps its own key.
    const Origin* OriginOf(const char* url, const char** pathAndQuery);
    bool FetchRules(const std::string& key, Origin* origin);

    RobotsFetch fetch_;
    std::unordered_map<std::string, Origin> origins_;   // by "scheme://host:port"
    std::string key_;                                   // the origin asked about
    std::string path_;                                  // a path that needed its "/"
};
