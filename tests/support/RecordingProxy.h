// SPDX-License-Identifier: GPL-3.0-or-later
// A small HTTP proxy on 127.0.0.1 at a free port for the proxy tests: it records each
// request's first line and Host header, tunnels CONNECT and passes plain requests on (in
// origin form, one a connection), to the host and port the request names or, when one is
// given, to 127.0.0.1 at that port whatever the name: a test can then ask for any host.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingProxy {
public:
    explicit RecordingProxy(int upstreamPort = 0);
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    std::string HostPort() const;   // "127.0.0.1:PORT"

    // The first lines of the requests, "CONNECT 127.0.0.1:443 HTTP/1.1" or
    // "GET http://host/page.html HTTP/1.1", in the order they came.
    std::vector<std::string> Requests() const;

private:
    void AcceptLoop();
    void Serve(int client);
    int ConnectUpstream(const std::string& authority) const;

    const int upstreamPort_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::vector<std::thread> servers_;
    std::thread acceptor_;
};
