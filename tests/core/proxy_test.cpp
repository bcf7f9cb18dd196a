// SPDX-License-Identifier: GPL-3.0-or-later
// How a GET reaches the web: the proxy variables as libcurl reads them, no proxy, or a
// proxy given for http and https alike; and the trust store the environment names.
#include <gtest/gtest.h>

#include <openssl/x509.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "crawler/PageFetch.h"
#include "platform/HttpClient.h"
#include "support/FixtureServer.h"
#include "support/RecordingProxy.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"
#include "support/TestCertificate.h"

namespace {

const char failed[] = "の読み込みに失敗しました。";

using Variables = std::vector<std::pair<const char*, std::string>>;

// Only the variables given are set, of those this test looks at.
void SetOnly(const Variables& variables)
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY", "CURL_CA_BUNDLE", "SSL_CERT_FILE",
                             "SSL_CERT_DIR"})
        unsetenv(name);
    for (const auto& [name, value] : variables)
        setenv(name, value.c_str(), 1);
}

class ProxyTest : public ::testing::Test {
protected:
    void TearDown() override { UseProxy(ProxyChoice::Environment, ""); }

    RecordingWindow window;
};

TEST_F(ProxyTest, TheChoiceAndTheVariablesSayWhichGetsGoThroughTheProxy)
{
    const TestCertificate certificate;
    TrustCertificatesForTests(certificate.Pem().c_str());
    FixtureServer plain;
    FixtureServer secure(&certificate);
    plain.AddPage("/page.html", "plain page");
    secure.AddPage("/page.html", "secure page");
    const RecordingProxy proxy;
    const std::string viaProxy = "http://" + proxy.HostPort();
    const std::string http = plain.Url("/page.html");
    const std::string https = secure.Url("/page.html");
    const std::string get = "GET " + http + " HTTP/1.1";
    const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(secure.Port()) + " HTTP/1.1";
    const struct {
        const char* name;
        ProxyChoice choice;
        Variables variables;
        std::string url;
        std::string proxied;   // the proxy's request line, "" for a GET made directly
    } cases[] = {
        {"http_proxy", ProxyChoice::Environment, {{"http_proxy", viaProxy}}, http, get},
        {"HTTP_PROXY is not read", ProxyChoice::Environment, {{"HTTP_PROXY", viaProxy}}, http, ""},
        {"https_proxy", ProxyChoice::Environment, {{"https_proxy", viaProxy}}, https, connect},
        {"HTTPS_PROXY", ProxyChoice::Environment, {{"HTTPS_PROXY", viaProxy}}, https, connect},
        {"http_proxy is not for https", ProxyChoice::Environment, {{"http_proxy", viaProxy}}, https, ""},
        {"all_proxy", ProxyChoice::Environment, {{"all_proxy", viaProxy}}, http, get},
        {"ALL_PROXY", ProxyChoice::Environment, {{"ALL_PROXY", viaProxy}}, https, connect},
        {"no_proxy", ProxyChoice::Environment, {{"http_proxy", viaProxy}, {"no_proxy", "127.0.0.1"}}, http, ""},
        {"NO_PROXY", ProxyChoice::Environment, {{"all_proxy", viaProxy}, {"NO_PROXY", "127.0.0.1"}}, https, ""},
        {"none, http", ProxyChoice::None, {{"http_proxy", viaProxy}, {"all_proxy", viaProxy}}, http, ""},
        {"none, https", ProxyChoice::None, {{"https_proxy", viaProxy}}, https, ""},
        {"given, http", ProxyChoice::Given, {}, http, get},
        {"given, https", ProxyChoice::Given, {}, https, connect},
        {"given, no_proxy not read", ProxyChoice::Given, {{"no_proxy", "127.0.0.1"}}, http, get},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetOnly(c.variables);
        UseProxy(c.choice, proxy.HostPort().c_str());
        const std::size_t proxiedBefore = proxy.Requests().size();

        FetchPage(c.url.c_str());

        EXPECT_STREQ(PageBuffer, c.url == http ? "plain page" : "secure page");
        const std::vector<std::string> proxied = proxy.Requests();
        ASSERT_EQ(proxied.size() - proxiedBefore, c.proxied.empty() ? 0u : 1u);
        if (!c.proxied.empty()) {
            EXPECT_EQ(proxied.back(), c.proxied);
        }
    }
}

TEST_F(ProxyTest, AProxyThatCannotBeReachedSaysWhy)
{
    FixtureServer site;
    site.AddPage("/page.html", "page");
    const std::string url = site.Url("/page.html");
    const std::string closed = "127.0.0.1:" + std::to_string(FixtureServer::ClosedPort());
    const struct {
        ProxyChoice choice;
        Variables variables;
        std::string given;
        const char* cause;
    } cases[] = {
        {ProxyChoice::Given, {}, closed, "（接続できません）"},
        {ProxyChoice::Environment, {{"http_proxy", "http://proxy.invalid:8080"}}, "", "（名前を解決できません）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        SetOnly(c.variables);
        UseProxy(c.choice, c.given.c_str());
        FetchPage(url.c_str());
        EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + failed + c.cause);
    }
    EXPECT_TRUE(site.Requests().empty());
}

// CURL_CA_BUNDLE, else SSL_CERT_FILE, and SSL_CERT_DIR name the certificates trusted in
// place of the system's; with none of them the system's are.
TEST_F(ProxyTest, TheTrustStoreIsTheOneTheEnvironmentNames)
{
    const TestCertificate certificate;
    const TempDirectory directory;
    const std::string bundle = directory.File("test-ca.pem");
    WriteFileText(bundle, certificate.Pem());
    const std::string hashed = directory.File("certs");
    mkdir(hashed.c_str(), 0700);
    char hashName[32];
    std::snprintf(hashName, sizeof hashName, "/%08lx.0", X509_subject_name_hash(certificate.Certificate()));
    WriteFileText(hashed + hashName, certificate.Pem());
    const std::string system = "/etc/ssl/certs/ca-certificates.crt";
    const std::string refused = std::string(failed) + "（証明書を確認できません）";
    const struct {
        const char* name;
        Variables variables;
        bool trusted;
    } cases[] = {
        {"the system's", {}, false},
        {"CURL_CA_BUNDLE", {{"CURL_CA_BUNDLE", bundle}}, true},
        {"SSL_CERT_FILE", {{"SSL_CERT_FILE", bundle}}, true},
        {"SSL_CERT_DIR", {{"SSL_CERT_DIR", hashed}}, true},
        {"the system's bundle and the directory", {{"SSL_CERT_FILE", system}, {"SSL_CERT_DIR", hashed}}, true},
        {"CURL_CA_BUNDLE before SSL_CERT_FILE", {{"CURL_CA_BUNDLE", system}, {"SSL_CERT_FILE", bundle}}, false},
        {"a bundle that is not there", {{"CURL_CA_BUNDLE", directory.File("none.pem")}}, false},
        {"empty is unset", {{"CURL_CA_BUNDLE", ""}, {"SSL_CERT_FILE", bundle}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetOnly(c.variables);
        FixtureServer site(&certificate);
        site.AddPage("/page.html", "secure page");
        const std::string url = site.Url("/page.html");

        FetchPage(url.c_str());

        EXPECT_EQ(window.TextsSet(IDC_STATUS).back(), url + (c.trusted ? "を読み込みました。" : refused));
        EXPECT_EQ(site.Requests().size(), c.trusted ? 1u : 0u);
    }
}

}  // namespace
