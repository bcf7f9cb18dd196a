// The program's HTTP client: one GET at a time, over connections kept open from one GET
// to the next, nothing cached on disk, the decoded body handed to the caller piece by piece.
#pragma once

#include <chrono>
#include <cstddef>

enum HttpOutcome {
    HttpClientUnavailable,   // the client could not be set up; nothing was sent
    HttpCannotOpen,          // no response began: bad URL or scheme, no host, no connection,
                             // or a time limit before any body byte
    HttpStopped,             // ended on request (InterruptTransfers, AbortTransfers), before
                             // or after the response began
    HttpDeclined,            // the receiver wanted no more of the response
    HttpCut,                 // the body began but ended early: a time limit, a lost
                             // connection, fewer bytes than its Content-Length
    HttpComplete,            // the whole body arrived
};

// The response of a GET (a redirect is a response like any other).
struct HttpResponse {
    long status;               // 200, 404, ...
    const char* finalUrl;      // the URL it came from
    const char* contentType;   // its Content-Type, "" when it has none
    const char* location;      // its Location as sent, blanks around it cut; "" when none
};

// What a GET reports while it runs and where its body goes, on the calling thread.
class HttpReceiver {
public:
    // The client is ready and the URL is about to be opened.
    virtual void Opening() = 0;
    // The response has begun; false when none of it is wanted (the GET ends).
    virtual bool Opened(const HttpResponse& response) = 0;
    // The next bytes of the decoded body; false when no more is wanted (the GET ends).
    virtual bool Take(const unsigned char* bytes, std::size_t length) = 0;

protected:
    ~HttpReceiver() = default;
};

// When the first GET of a chain of redirects began: the chain's time limit runs from it.
using HttpChainStart = std::chrono::steady_clock::time_point;

// GETs url, an http or https URL with its scheme (certificates checked against the system's
// CA bundle), sending User-Agent Tunehound/<version>; a redirect is not followed, its
// Location is in the response. Spaces and bytes above 0x7E in the URL go out
// percent-encoded. A GET ends 120 s after chainStart, and as soon as fewer than 1020 bytes
// (34 a second) arrived in 30 s of it.
HttpOutcome PerformGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart);

// Ends the transfer in progress at once, and makes every later GET stop without a
// connection until ResumeTransfers.
void InterruptTransfers();
void ResumeTransfers();

// As InterruptTransfers, for shutdown; it cannot be undone.
void AbortTransfers();

// For tests only: every time limit runs factor times faster (120 s and 30 s divided by
// factor), the 1020 bytes staying, so a rate limit of 34 × factor bytes a second.
void ScaleTransferLimitsForTests(int factor);
// For tests only: the certificates in pem (PEM text) are trusted in place of the system's
// CA bundle.
void TrustCertificatesForTests(const char* pem);
