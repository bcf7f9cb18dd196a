// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CurlReach.h"

#include <cstdlib>

namespace {

// A variable set to a text that is not empty, else null.
const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] ? value : nullptr;
}

const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// A null proxy and no-proxy list leave libcurl to read the environment's variables; an
// empty no-proxy list sends every host through the proxy given, whatever no_proxy says.
bool ApplyProxy(CURL* easy, ProxyChoice choice, const std::string& hostPort)
{
    const std::string given = "http://" + hostPort;
    switch (choice) {
    case ProxyChoice::Environment:
        return curl_easy_setopt(easy, CURLOPT_PROXY, nullptr) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_NOPROXY, nullptr) == CURLE_OK;
    case ProxyChoice::None:
        return curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_NOPROXY, "*") == CURLE_OK;
    case ProxyChoice::Given:
        return curl_easy_setopt(easy, CURLOPT_PROXY, given.c_str()) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
    }
    return false;
}

// As the curl tool and OpenSSL read the variables: a bundle file and a hashed directory.
bool ApplyTrustStore(CURL* easy, const std::string& trustedPem, const TrustStore& builtIn)
{
    const char* bundle = Variable("CURL_CA_BUNDLE");
    if (!bundle)
        bundle = Variable("SSL_CERT_FILE");
    const char* directory = Variable("SSL_CERT_DIR");
    if (!bundle && !directory) {
        bundle = OrNull(builtIn.bundle);
        directory = OrNull(builtIn.directory);
    }
    if (curl_easy_setopt(easy, CURLOPT_CAINFO, bundle) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_CAPATH, directory) != CURLE_OK)
        return false;
    if (trustedPem.empty())
        return true;
    curl_blob blob = {const_cast<char*>(trustedPem.data()), trustedPem.size(), CURL_BLOB_COPY};
    return curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
}

}  // namespace

TrustStore BuiltInTrustStore()
{
    TrustStore store;
    CURL* easy = curl_easy_init();
    char* bundle = nullptr;
    char* directory = nullptr;
    if (easy && curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle)
        store.bundle = bundle;
    if (easy && curl_easy_getinfo(easy, CURLINFO_CAPATH, &directory) == CURLE_OK && directory)
        store.directory = directory;
    if (easy)
        curl_easy_cleanup(easy);
    return store;
}

bool ApplyReach(CURL* easy, const CurlReach& reach, const TrustStore& builtIn)
{
    return ApplyProxy(easy, reach.proxy, reach.proxyHostPort) &&
           ApplyTrustStore(easy, reach.trustedPem, builtIn);
}
