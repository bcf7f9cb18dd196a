// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordingProxy.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "support/LoopbackSockets.h"

namespace {

constexpr int PumpPollMilliseconds = 5000;

// The request's head up to its blank line; "" when the client closed first.
std::string ReadHead(int client)
{
    std::string head;
    char byte = 0;
    while (head.size() < 65536 && recv(client, &byte, 1, 0) == 1) {
        head += byte;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    return "";
}

// Bytes both ways until either side closes, or goes quiet, or quit becomes readable.
void Pump(int a, int b, int quit)
{
    char buffer[16384];
    pollfd ends[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {quit, POLLIN, 0}};
    while (poll(ends, 3, PumpPollMilliseconds) > 0 && !(ends[2].revents & POLLIN)) {
        for (int i = 0; i < 2; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = recv(ends[i].fd, buffer, sizeof buffer, 0);
            if (got <= 0 || !SendAll(ends[1 - i].fd, buffer, static_cast<std::size_t>(got)))
                return;
        }
    }
}

// "http://host:port/path" split into its authority and its origin form "/path".
void SplitAbsolute(const std::string& target, std::string* authority, std::string* path)
{
    const std::size_t start = target.find("://");
    const std::size_t hostStart = start == std::string::npos ? 0 : start + 3;
    const std::size_t slash = target.find('/', hostStart);
    *authority = target.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    *path = slash == std::string::npos ? "/" : target.substr(slash);
}

// The head with its first line replaced and the proxy's and connection's own headers
// dropped, the connection to close after one answer.
std::string ForwardedHead(const std::string& head, const std::string& firstLine)
{
    std::string out = firstLine + "\r\n";
    std::size_t at = head.find("\r\n") + 2;
    while (at < head.size()) {
        const std::size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        if (line.empty())
            break;
        if (strncasecmp(line.c_str(), "proxy-", 6) != 0 && strncasecmp(line.c_str(), "connection:", 11) != 0)
            out += line + "\r\n";
    }
    return out + "Connection: close\r\n\r\n";
}

}  // namespace

RecordingProxy::RecordingProxy(int upstreamPort) : upstreamPort_(upstreamPort)
{
    listener_ = ListenOnLoopback(&port_);
    int wake[2] = {-1, -1};
    if (pipe(wake) == 0) {
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RecordingProxy::~RecordingProxy()
{
    // Left unread, so that every wait sees it.
    const char quit = 'q';
    if (write(wakeWrite_, &quit, 1) != 1)
        shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& server : servers_)
        server.join();
    close(listener_);
    close(wakeRead_);
    close(wakeWrite_);
}

std::string RecordingProxy::HostPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> RecordingProxy::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void RecordingProxy::AcceptLoop()
{
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    while (poll(waits, 2, -1) > 0 && !(waits[1].revents & POLLIN)) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            servers_.emplace_back([this, client] { Serve(client); });
    }
}

void RecordingProxy::Serve(int client)
{
    const std::string head = ReadHead(client);
    const std::string firstLine = head.substr(0, head.find("\r\n"));
    if (!firstLine.empty()) {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(firstLine);
    }
    const std::size_t methodEnd = firstLine.find(' ');
    const std::size_t targetEnd = firstLine.find(' ', methodEnd + 1);
    if (methodEnd == std::string::npos || targetEnd == std::string::npos) {
        close(client);
        return;
    }
    const std::string method = firstLine.substr(0, methodEnd);
    const std::string target = firstLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    std::string authority = target;
    std::string path;
    if (method != "CONNECT")
        SplitAbsolute(target, &authority, &path);
    const int upstream = ConnectUpstream(authority);
    if (upstream < 0) {
        const char refused[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, refused, sizeof refused - 1);
    } else if (method == "CONNECT") {
        const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (SendAll(client, established, sizeof established - 1))
            Pump(client, upstream, wakeRead_);
    } else {
        const std::string forwarded = ForwardedHead(head, method + " " + path + firstLine.substr(targetEnd));
        if (SendAll(upstream, forwarded.data(), forwarded.size()))
            Pump(client, upstream, wakeRead_);
    }
    if (upstream >= 0)
        close(upstream);
    close(client);
}

// To 127.0.0.1 at the given port when there is one, else to the authority's host and port.
int RecordingProxy::ConnectUpstream(const std::string& authority) const
{
    const std::size_t colon = authority.rfind(':');
    std::string host = upstreamPort_ ? "127.0.0.1" : authority.substr(0, colon);
    std::string port = upstreamPort_ ? std::to_string(upstreamPort_)
                                     : (colon == std::string::npos ? "80" : authority.substr(colon + 1));
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = connect(upstream, found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    if (connected)
        return upstream;
    close(upstream);
    return -1;
}
