// SPDX-License-Identifier: GPL-3.0-or-later
// A server on 127.0.0.1 at a free port for clients facing slow servers: it reads each
// request's headers and answers every connection with the same bytes, the first burst of
// them at once and the rest chunk bytes every interval, then closes. With chunk 0 it sends
// the burst and then stays silent until it is destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TrickleServer {
public:
    TrickleServer(std::string response, std::size_t burst, std::size_t chunk,
                  std::chrono::milliseconds interval);
    ~TrickleServer();
    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    std::string Url(const std::string& path) const;   // "http://127.0.0.1:PORT" + path
    int Connections() const;
    bool WaitForConnection(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void AcceptLoop();
    void Serve(int connection);
    void SkipRequestHeaders(int connection);
    bool Pause();   // false once the server is closing

    const std::string response_;
    const std::size_t burst_;
    const std::size_t chunk_;
    const std::chrono::milliseconds interval_;
    int listener_ = -1;
    int port_ = 0;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool closing_ = false;
    int connections_ = 0;
    std::vector<std::thread> servers_;
    std::thread acceptor_;
};

// An HTTP/1.1 200 response of body, closing the connection after it, with padding header
// bytes (at least) so that the headers alone take a while to trickle.
std::string TrickleResponse(const std::string& body, std::size_t padding = 0);
