// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FixtureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "support/TestCertificate.h"

namespace {

// Enough for every request a test makes on one connection, and a wait for the next one
// that the server's end also waits out.
constexpr size_t KeepAliveRequests = 100000;
constexpr time_t KeepAliveSeconds = 1;

enum class RouteKind { Page, Redirect, Held, Silent, Members, CookieCheck };

struct Route {
    RouteKind kind = RouteKind::Page;
    int status = 200;
    std::string contentType;
    std::string body;       // the page, the held page's head, or the redirect's location
    std::string tail;       // the held page's rest
    std::string encoding;   // Content-Encoding of a page whose body is sent as it is
    std::string disposition;   // Content-Disposition, when not empty
    std::string cookie;        // Set-Cookie of a page, the cookie a members' page or check wants
    std::string refresh;       // Refresh of a page, when not empty
};

bool HoldsCookie(const httplib::Request& request, const std::string& cookie)
{
    const std::string sent = "; " + request.get_header_value("Cookie") + ";";
    return sent.find("; " + cookie + ";") != std::string::npos;
}

std::unique_ptr<httplib::Server> NewServer(const TestCertificate* certificate)
{
    if (!certificate)
        return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(certificate->Certificate(), certificate->Key());
}

}  // namespace

struct FixtureServer::Site {
    explicit Site(const TestCertificate* certificate)
        : server(NewServer(certificate)), scheme(certificate ? "https" : "http")
    {
    }

    std::unique_ptr<httplib::Server> server;
    const std::string scheme;
    std::thread listener;
    int port = 0;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::map<std::string, Route> routes;
    std::vector<Request> requests;
    bool released = false;
    bool closing = false;

    void Serve(const httplib::Request& request, httplib::Response& response);
    void SendHeld(const Route& route, httplib::Response& response);
    void AddRoute(const std::string& path, const Route& route)
    {
        std::lock_guard<std::mutex> guard(lock);
        routes[path] = route;
    }
};

void FixtureServer::Site::Serve(const httplib::Request& request, httplib::Response& response)
{
    Route route;
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back({request.path, request.get_header_value("User-Agent"),
                            request.get_header_value("Accept-Encoding"), request.remote_port,
                            request.target, request.get_header_value("Cookie"),
                            request.get_header_value("Host")});
        changed.notify_all();
        auto found = routes.find(request.path);
        if (found != routes.end()) {
            route = found->second;
            known = true;
        }
    }
    if (!known) {
        response.status = 404;
        response.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
    }
    switch (route.kind) {
    case RouteKind::Page:
        response.status = route.status;
        response.set_content(route.body, route.contentType.c_str());
        if (!route.encoding.empty())
            response.set_header("Content-Encoding", route.encoding);
        if (!route.disposition.empty())
            response.set_header("Content-Disposition", route.disposition);
        if (!route.cookie.empty())
            response.set_header("Set-Cookie", route.cookie);
        if (!route.refresh.empty())
            response.set_header("Refresh", route.refresh);
        break;
    case RouteKind::Members:
        if (HoldsCookie(request, route.cookie))
            response.set_content(route.body, "text/html");
        else
            response.status = 403;
        break;
    case RouteKind::CookieCheck:
        if (HoldsCookie(request, route.cookie)) {
            response.set_content(route.body, "text/html");
        } else {
            response.set_header("Set-Cookie", route.cookie + "; Path=/");
            response.set_redirect(request.path, 302);
        }
        break;
    case RouteKind::Redirect:
        response.set_redirect(route.body, route.status);
        break;
    case RouteKind::Held:
        SendHeld(route, response);
        break;
    case RouteKind::Silent: {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return closing; });
        break;
    }
    }
}

void FixtureServer::Site::SendHeld(const Route& route, httplib::Response& response)
{
    response.set_content_provider(
        route.body.size() + route.tail.size(), "text/html",
        [this, route](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write(route.body.data(), route.body.size());
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [this] { return released || closing; });
            if (closing)
                return false;
            return sink.write(route.tail.data(), route.tail.size());
        });
}

FixtureServer::FixtureServer(const TestCertificate* certificate, bool keepConnections)
    : site_(new Site(certificate))
{
    httplib::Server& server = *site_->server;
    server.set_keep_alive_max_count(keepConnections ? KeepAliveRequests : 1);
    server.set_keep_alive_timeout(KeepAliveSeconds);
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        site_->Serve(request, response);
    });
    site_->port = server.bind_to_any_port("127.0.0.1");
    site_->listener = std::thread([this] { site_->server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost, and the loop would never end.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FixtureServer::~FixtureServer()
{
    {
        std::lock_guard<std::mutex> guard(site_->lock);
        site_->closing = true;
    }
    site_->changed.notify_all();
    site_->server->stop();
    site_->listener.join();
}

int FixtureServer::Port() const
{
    return site_->port;
}

std::string FixtureServer::Url(const std::string& path) const
{
    return site_->scheme + "://127.0.0.1:" + std::to_string(site_->port) + path;
}

void FixtureServer::AddPage(const std::string& path, const std::string& body, int status,
                            const std::string& contentType)
{
    Route route;
    route.status = status;
    route.contentType = contentType;
    route.body = body;
    site_->AddRoute(path, route);
}

void FixtureServer::AddEncodedPage(const std::string& path, const std::string& encodedBody,
                                   const std::string& encoding, const std::string& contentType)
{
    Route route;
    route.contentType = contentType;
    route.body = encodedBody;
    route.encoding = encoding;
    site_->AddRoute(path, route);
}

void FixtureServer::AddAttachment(const std::string& path, const std::string& body,
                                  const std::string& contentType, const std::string& disposition)
{
    Route route;
    route.contentType = contentType;
    route.body = body;
    route.disposition = disposition;
    site_->AddRoute(path, route);
}

void FixtureServer::AddCookiePage(const std::string& path, const std::string& body,
                                  const std::string& setCookie)
{
    Route route;
    route.contentType = "text/html";
    route.body = body;
    route.cookie = setCookie;
    site_->AddRoute(path, route);
}

void FixtureServer::AddRefreshPage(const std::string& path, const std::string& body,
                                   const std::string& refresh)
{
    Route route;
    route.contentType = "text/html";
    route.body = body;
    route.refresh = refresh;
    site_->AddRoute(path, route);
}

void FixtureServer::AddMembersPage(const std::string& path, const std::string& body,
                                   const std::string& cookie)
{
    Route route;
    route.kind = RouteKind::Members;
    route.body = body;
    route.cookie = cookie;
    site_->AddRoute(path, route);
}

void FixtureServer::AddCookieCheck(const std::string& path, const std::string& body,
                                   const std::string& cookie)
{
    Route route;
    route.kind = RouteKind::CookieCheck;
    route.body = body;
    route.cookie = cookie;
    site_->AddRoute(path, route);
}

void FixtureServer::AddRedirect(const std::string& path, const std::string& location, int status)
{
    Route route;
    route.kind = RouteKind::Redirect;
    route.status = status;
    route.body = location;
    site_->AddRoute(path, route);
}

void FixtureServer::AddHeldPage(const std::string& path, const std::string& head,
                                const std::string& tail)
{
    Route route;
    route.kind = RouteKind::Held;
    route.body = head;
    route.tail = tail;
    site_->AddRoute(path, route);
}

void FixtureServer::AddSilentRoute(const std::string& path)
{
    Route route;
    route.kind = RouteKind::Silent;
    site_->AddRoute(path, route);
}

void FixtureServer::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> guard(site_->lock);
        site_->released = true;
    }
    site_->changed.notify_all();
}

std::vector<FixtureServer::Request> FixtureServer::Requests() const
{
    std::lock_guard<std::mutex> guard(site_->lock);
    return site_->requests;
}

int FixtureServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(site_->lock);
    int count = 0;
    for (const Request& request : site_->requests)
        count += request.path == path;
    return count;
}

int FixtureServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> guard(site_->lock);
    std::set<int> ports;
    for (const Request& request : site_->requests)
        ports.insert(request.remotePort);
    return static_cast<int>(ports.size());
}

bool FixtureServer::WaitForRequest(const std::string& path,
                                   std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(site_->lock);
    return site_->changed.wait_for(guard, timeout, [&] {
        for (const Request& request : site_->requests)
            if (request.path == path)
                return true;
        return false;
    });
}

int FixtureServer::ClosedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

std::string FixtureSongBytes(unsigned char note)
{
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06,   // header chunk, 6 bytes follow
        0x00, 0x00,                                   // format 0
        0x00, 0x01,                                   // one track
        0x00, 0x60,                                   // 96 ticks per quarter note
        'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x0C,   // track chunk, 12 bytes follow
        0x00, 0x90, note, 0x64,                       // delta 0, note on, velocity 100
        0x60, 0x80, note, 0x00,                       // delta 96, note off
        0x00, 0xFF, 0x2F, 0x00,                       // delta 0, end of track
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
