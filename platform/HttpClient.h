// The program's HTTP client: one GET at a time, over connections kept open from one GET
// to the next, nothing cached on disk, the body decoded and read into the caller's buffer
// up to its size.
#pragma once

enum HttpOutcome {
    HttpClientUnavailable,   // the client could not be set up; nothing was sent
    HttpCannotOpen,          // no response began: bad URL or scheme, no host, no connection,
                             // a time limit before any body byte, or a transfer ended on request
    HttpDelivered,           // a response began; the bytes that arrived are the result
};

// What a GET reports while it runs, on the calling thread.
class HttpProgress {
public:
    // The client is ready and the URL is about to be opened.
    virtual void Opening() = 0;
    // The final response has begun (redirects followed); the body comes next.
    virtual void Opened() = 0;

protected:
    ~HttpProgress() = default;
};

// GETs url (http or https only, also across at most 10 redirects; certificates checked
// against the system's CA bundle) and puts the first capacity bytes of the decoded body
// into buffer, ending the transfer as soon as it is full. *count receives the bytes
// delivered, 0 unless the outcome is HttpDelivered. The response status is not looked at.
// A GET ends after 120 s, redirects included, and as soon as fewer than 1020 bytes (34 a
// second) arrived in 30 s; the body bytes that arrived by then are a short read, and
// with none the URL could not be opened.
HttpOutcome PerformGet(const char* url, unsigned char* buffer, unsigned int capacity,
                       unsigned int* count, HttpProgress& progress);

// Ends the transfer in progress at once, and makes every later GET fail without a
// connection until ResumeTransfers. The ended transfer could not be opened.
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
