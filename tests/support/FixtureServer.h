// SPDX-License-Identifier: GPL-3.0-or-later
// A small web site for the tests, served by a real HTTP (or HTTPS) server on 127.0.0.1 at a
// free port: pages, MIDI bytes, redirects, error pages, big and encoded bodies, and
// responses held back or never given, so that a test can act while a fetch is in progress.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class TestCertificate;

class FixtureServer {
public:
    struct Request {
        std::string path;        // without the query
        std::string userAgent;
        std::string acceptEncoding;
        int remotePort;          // the client's end of the connection
        std::string target;      // the path with its query, as sent
        std::string cookie;      // its Cookie header, "" when none
        std::string host;        // its Host header
    };

    // Listening as soon as it is constructed; over TLS with certificate when one is given.
    // Each connection serves one request, unless keepConnections keeps it open for more
    // (then the server takes up to a second to end once its connections are idle).
    explicit FixtureServer(const TestCertificate* certificate = nullptr,
                           bool keepConnections = false);
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int Port() const;
    std::string Url(const std::string& path) const;   // "http(s)://127.0.0.1:PORT" + path

    // Routes match the request path exactly; an unknown path gets a 404 page.
    void AddPage(const std::string& path, const std::string& body, int status = 200,
                 const std::string& contentType = "text/html");
    // Sends encodedBody as it is, under Content-Encoding: encoding.
    void AddEncodedPage(const std::string& path, const std::string& encodedBody,
                        const std::string& encoding, const std::string& contentType);
    // A page sent with Content-Disposition: disposition.
    void AddAttachment(const std::string& path, const std::string& body,
                       const std::string& contentType, const std::string& disposition);
    void AddRedirect(const std::string& path, const std::string& location, int status = 302);
    // A page sent with Set-Cookie: setCookie.
    void AddCookiePage(const std::string& path, const std::string& body, const std::string& setCookie);
    // A page sent with Refresh: refresh.
    void AddRefreshPage(const std::string& path, const std::string& body, const std::string& refresh);
    // A page for members: 403 unless the request's Cookie header holds cookie ("name=value").
    void AddMembersPage(const std::string& path, const std::string& body, const std::string& cookie);
    // A cookie check: without cookie, Set-Cookie: cookie and a 302 back to the path itself;
    // with it, the page.
    void AddCookieCheck(const std::string& path, const std::string& body, const std::string& cookie);
    // Sends the headers and head (not empty) at once, and tail only after ReleaseHeld.
    void AddHeldPage(const std::string& path, const std::string& head, const std::string& tail);
    // Takes the request and never answers.
    void AddSilentRoute(const std::string& path);
    void ReleaseHeld();

    std::vector<Request> Requests() const;   // in the order they arrived
    int RequestCount(const std::string& path) const;
    int ConnectionCount() const;   // the client ports the requests came from
    bool WaitForRequest(const std::string& path,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // A port on 127.0.0.1 that nothing listens on.
    static int ClosedPort();

private:
    struct Site;
    std::unique_ptr<Site> site_;
};

// A complete format-0 Standard MIDI File of one note, C4 unless another key is given, so
// that songs of different keys have different bytes.
std::string FixtureSongBytes(unsigned char note = 0x3C);
