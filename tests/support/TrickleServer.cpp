// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TrickleServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/LoopbackSockets.h"

namespace {

constexpr int AcceptPollMilliseconds = 20;

}  // namespace

TrickleServer::TrickleServer(std::string response, std::size_t burst, std::size_t chunk,
                             std::chrono::milliseconds interval)
    : response_(std::move(response)), burst_(burst), chunk_(chunk), interval_(interval)
{
    listener_ = ListenOnLoopback(&port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TrickleServer::~TrickleServer()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    for (std::thread& server : servers_)
        server.join();
    close(listener_);
}

std::string TrickleServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int TrickleServer::Connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

bool TrickleServer::WaitForConnection(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [this] { return connections_ > 0; });
}

void TrickleServer::AcceptLoop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (closing_)
                return;
        }
        pollfd waiting = {listener_, POLLIN, 0};
        if (poll(&waiting, 1, AcceptPollMilliseconds) <= 0)
            continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::lock_guard<std::mutex> guard(lock_);
        ++connections_;
        changed_.notify_all();
        servers_.emplace_back([this, connection] { Serve(connection); });
    }
}

void TrickleServer::Serve(int connection)
{
    SkipRequestHeaders(connection);
    const std::size_t first = std::min(burst_, response_.size());
    bool sending = SendAll(connection, response_.data(), first);
    std::size_t sent = first;
    while (sending && sent < response_.size() && chunk_ > 0 && Pause()) {
        const std::size_t next = std::min(chunk_, response_.size() - sent);
        sending = SendAll(connection, response_.data() + sent, next);
        sent += next;
    }
    if (sending && chunk_ == 0) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return closing_; });
    }
    close(connection);
}

// Reads until the blank line that ends the request's headers, or until the client is gone.
void TrickleServer::SkipRequestHeaders(int connection)
{
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
}

bool TrickleServer::Pause()
{
    std::unique_lock<std::mutex> guard(lock_);
    return !changed_.wait_for(guard, interval_, [this] { return closing_; });
}

std::string TrickleResponse(const std::string& body, std::size_t padding)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\nX-Padding: " +
           std::string(padding, 'p') + "\r\n\r\n" + body;
}
