// The program's HTTP client: one GET per call, straight to the server, nothing cached,
// the body read into the caller's buffer up to its size.
#pragma once

enum HttpOutcome {
    HttpClientUnavailable,   // the client could not be set up; nothing was sent
    HttpCannotOpen,          // no response began: bad URL or scheme, no host, no connection, time-out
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

// GETs url (http or https only, also across at most 10 redirects) and puts the first
// capacity bytes of the body into buffer, ending the transfer as soon as it is full.
// *count receives the bytes delivered, 0 unless the outcome is HttpDelivered. The response
// status is not looked at. A connection not made within about 30 s, or a transfer that
// delivers nothing for about 60 s, ends the call; what arrived before a stall counts.
HttpOutcome PerformGet(const char* url, unsigned char* buffer, unsigned int capacity,
                       unsigned int* count, HttpProgress& progress);

// Ends the transfer in progress at once and makes every later one fail without a
// connection. For shutdown; it cannot be undone.
void AbortTransfers();
