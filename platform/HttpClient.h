// SPDX-License-Identifier: GPL-3.0-or-later
// The program's HTTP client: GETs side by side, run by the thread that waits for one of
// them (no thread of its own, so a response that is there reaches its caller with no other
// thread woken), over connections kept open from one GET to the next, nothing cached on
// disk, the decoded body handed to the caller piece by piece.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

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

// Why a GET failed (HttpCannotOpen, HttpCut): the client names the network's causes, the
// program's own redirect chain its two.
enum class HttpCause {
    None,               // no failure, or ended on request
    NameNotResolved,    // the host's name, or the proxy's, has no address
    CannotConnect,
    TimedOut,           // libcurl's time limits or the GET's own
    Certificate,        // the server's certificate could not be checked against the trust store
    ConnectionCut,      // the connection broke off in the middle of the exchange
    TooManyRedirects,   // an 11th redirect
    BadRedirect,        // a Location that is no http or https URL
    Other,              // anything else, which detail names
};

struct HttpFailure {
    HttpCause cause = HttpCause::None;
    const char* detail = "";   // for Other, the library's text of its error: a static text
};

// The response of a GET (a redirect is a response like any other).
struct HttpResponse {
    long status;               // 200, 404, ...
    const char* finalUrl;      // the URL it came from, percent-encoded as it was sent
    const char* contentType;   // its Content-Type, "" when it has none
    const char* location;      // its Location as sent, blanks around it cut; "" when none
    const char* contentDisposition;   // its Content-Disposition, the same way
    const char* refresh = "";         // its Refresh, the same way
};

// What a GET reports while it runs and where its body goes. Opening is called on the
// calling thread, the others on the thread running the transfers (RunGetsUntil) until the
// GET has ended; none of them may start, wait for or end a GET.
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
// The default value stands for the GET's own connection: the first GET of a chain passes
// it, so that its clocks start when it has its connection, not while it waits for one.
using HttpChainStart = std::chrono::steady_clock::time_point;

// GETs url, an http or https URL with its scheme (certificates checked against the trust
// store CURL_CA_BUNDLE, else SSL_CERT_FILE, and SSL_CERT_DIR name, else the system's),
// through the proxy chosen (UseProxy), sending User-Agent Tunehound/<version> and the
// cookies of the jar (ForgetCookies); a redirect is not followed, its
// Location is in the response. Spaces and bytes above 0x7E in the URL go out
// percent-encoded. A GET ends 120 s after chainStart, and as soon as fewer than 1020 bytes
// (34 a second) arrived in 30 s of it once it has its connection; the wait for a connection
// ends after 30 s. A declined body known to be at most 64 KiB long, or of no known length,
// is read on (up to 64 KiB) and dropped after the GET has ended for the caller, so that
// its connection stays open.
// A failure's cause goes to *failure when it is not null.
HttpOutcome PerformGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart,
                       HttpFailure* failure = nullptr);

// A GET running beside others.
struct HttpTransfer;

// Starts a GET as PerformGet does, without calling Opening; never null. It runs at once when
// the limits (LimitConnections) leave room for it, else as soon as they do, before any GET
// started later. The receiver must outlive the GET's end (FinishGet or DropGet).
HttpTransfer* StartGet(const char* url, HttpReceiver& receiver, HttpChainStart chainStart);
// Whether the GET has ended.
bool GetEnded(const HttpTransfer* transfer);
// Runs the GETs until the GET has ended, gives how it went (a failure's cause into *failure
// when it is not null) and releases it.
HttpOutcome FinishGet(HttpTransfer* transfer, HttpFailure* failure = nullptr);
// Ends the GET as a stop would, unless it has ended, and releases it.
void DropGet(HttpTransfer* transfer);

// Runs every GET (sends, receives, ends on a time limit or a stop) until done() is true,
// sleeping only while nothing is to be done; done is asked after every step. Only one
// thread runs them at a time; another that calls it meanwhile waits for it.
void RunGetsUntil(const std::function<bool()>& done);

// Whether a GET to url started now would run at once, within the limits: fewer than N GETs
// in all and fewer than min(2, N) to url's origin (scheme, host, port), counting those that
// wait for room and drains.
bool RoomForGet(const char* url);
// The GETs not yet ended (drains and those waiting for room included), in all and to url's
// origin.
int GetsInFlight();
int GetsInFlightTo(const char* url);

// Called on the thread running the GETs, outside every receiver's call, each time GETs have
// ended and those waiting for room have been started, and when a caller begins to wait for a
// GET: it may start GETs (StartGet) and end them (DropGet), never wait for one. Null for none.
using GetsEndedHandler = void (*)();
void OnGetsEnded(GetsEndedHandler handler);

// At most connections GETs at once (1 until set), min(2, connections) of them to one
// origin, whatever the protocol (HTTP/2 streams count); an idle connection to every origin
// used lately stays open (64 in all) for the GETs to come.
void LimitConnections(int connections);

// How GETs reach the web.
enum class ProxyChoice {
    Environment,   // the proxy variables as libcurl reads them: http_proxy (lower case
                   // only), https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, and the
                   // hosts no_proxy or NO_PROXY names reached directly
    None,          // every GET direct, whatever the environment says
    Given,         // every GET through one HTTP proxy, https ones tunnelled (CONNECT)
};

// The choice for the GETs started from now on (Environment until set); hostPort
// ("host:port") names Given's proxy.
void UseProxy(ProxyChoice choice, const char* hostPort);

// Empties the cookie jar that every GET shares: filled by the responses' Set-Cookie headers,
// sent as a browser sends it (RFC 6265 as libcurl does: by host and path, ports not
// compared), held in memory only. Takes effect before any GET started after it.
void ForgetCookies();

// Ends every GET in progress at once, drains too, and makes every later GET stop without
// a connection until ResumeTransfers.
void InterruptTransfers();
void ResumeTransfers();

// As InterruptTransfers, for shutdown; it cannot be undone.
void AbortTransfers();

// For tests only: every time limit runs factor times faster (120 s and 30 s divided by
// factor), the 1020 bytes staying, so a rate limit of 34 × factor bytes a second.
void ScaleTransferLimitsForTests(int factor);
// For tests only: runs every GET for milliseconds, as RunGetsUntil does.
void RunGetsForTests(int milliseconds);
// For tests only: the certificates in pem (PEM text) are trusted in place of the system's
// CA bundle.
void TrustCertificatesForTests(const char* pem);
