// SPDX-License-Identifier: GPL-3.0-or-later
// GETs side by side to a server that offers HTTP/2 over TLS share one connection: a real
// nginx (listen … ssl http2) with a certificate the test alone trusts. Skipped where nginx
// is not installed (scripts/setup --bench installs it).
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpClient.h"
#include "support/TempDirectory.h"
#include "support/TestCertificate.h"

namespace {

constexpr char nginxPath[] = "/usr/sbin/nginx";

int FreePort()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    close(listener);
    return ntohs(address.sin_port);
}

bool WriteKey(const TestCertificate& certificate, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    const bool written = file && PEM_write_PrivateKey(file, certificate.Key(), nullptr, nullptr, 0, nullptr, nullptr);
    if (file)
        std::fclose(file);
    return written;
}

// nginx in the foreground over directory, serving its files; ended with the object.
class Nginx {
public:
    Nginx(const std::string& directory, const TestCertificate& certificate) : directory_(directory), port_(FreePort())
    {
        std::ofstream(directory + "/cert.pem") << certificate.Pem();
        WriteKey(certificate, directory + "/key.pem");
        std::ofstream(directory + "/nginx.conf")
            << "worker_processes 1; daemon off; pid " << directory << "/nginx.pid;\n"
            << "error_log " << directory << "/error.log;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n"
            << "  log_format requests '$request_uri $server_protocol $connection';\n"
            << "  access_log " << directory << "/access.log requests;\n"
            << "  client_body_temp_path " << directory << "/body; proxy_temp_path " << directory << "/proxy;\n"
            << "  fastcgi_temp_path " << directory << "/fastcgi; uwsgi_temp_path " << directory << "/uwsgi;\n"
            << "  scgi_temp_path " << directory << "/scgi;\n"
            << "  server { listen 127.0.0.1:" << port_ << " ssl http2; root " << directory << "/site;\n"
            << "    ssl_certificate " << directory << "/cert.pem; ssl_certificate_key " << directory << "/key.pem; }\n"
            << "}\n";
        pid_ = fork();
        if (pid_ == 0) {
            execl(nginxPath, nginxPath, "-p", directory.c_str(), "-c", (directory + "/nginx.conf").c_str(), "-e",
                  (directory + "/error.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~Nginx()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Listening() const
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int probe = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(probe);
            if (connected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    // Each logged request as its path, protocol and connection number; nginx writes a line
    // once the response has gone out.
    std::vector<std::vector<std::string>> Requests() const
    {
        std::vector<std::vector<std::string>> requests;
        std::ifstream log(directory_ + "/access.log");
        for (std::string line; std::getline(log, line);) {
            std::istringstream fields(line);
            std::vector<std::string> request(3);
            fields >> request[0] >> request[1] >> request[2];
            requests.push_back(request);
        }
        return requests;
    }

private:
    const std::string directory_;
    const int port_;
    pid_t pid_ = -1;
};

class BodyReceiver final : public HttpReceiver {
public:
    void Opening() override {}
    bool Opened(const HttpResponse& response) override { return response.status == 200; }
    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    std::string body;
};

TEST(Http2Test, GetsSideBySideShareOneConnection)
{
    if (access(nginxPath, X_OK) != 0)
        GTEST_SKIP() << "nginx is not installed";
    TempDirectory directory;
    ASSERT_EQ(mkdir(directory.File("site").c_str(), 0755), 0);
    ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);   // for nginx's workers, whoever they run as
    constexpr int Pages = 6;
    for (int i = 0; i < Pages; ++i)
        std::ofstream(directory.File("site/p" + std::to_string(i) + ".html")) << "page " << i << std::string(20000, 'x');
    const TestCertificate certificate;
    TrustCertificatesForTests(certificate.Pem().c_str());
    LimitConnections(8);
    Nginx nginx(directory.Path(), certificate);
    ASSERT_TRUE(nginx.Listening());

    BodyReceiver receivers[Pages];
    std::vector<HttpTransfer*> transfers;
    for (int i = 0; i < Pages; ++i)
        transfers.push_back(
            StartGet(nginx.Url("/p" + std::to_string(i) + ".html").c_str(), receivers[i], HttpChainStart()));
    for (int i = 0; i < Pages; ++i) {
        EXPECT_EQ(FinishGet(transfers[static_cast<size_t>(i)]), HttpComplete);
        EXPECT_EQ(receivers[i].body.substr(0, 7), "page " + std::to_string(i) + "x");
    }
    LimitConnections(1);

    std::vector<std::vector<std::string>> requests;
    for (int attempt = 0; attempt < 100 && requests.size() < Pages; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        requests = nginx.Requests();
    }
    ASSERT_EQ(requests.size(), static_cast<size_t>(Pages));
    std::set<std::string> connections;
    for (const std::vector<std::string>& request : requests) {
        EXPECT_EQ(request[1], "HTTP/2.0") << request[0];
        connections.insert(request[2]);
    }
    EXPECT_EQ(connections.size(), 1u);
}

}  // namespace
