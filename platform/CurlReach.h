// SPDX-License-Identifier: GPL-3.0-or-later
// How a GET reaches its server, set on its easy handle before it starts: the proxy chosen,
// and the certificates trusted.
#pragma once

#include <curl/curl.h>

#include <string>

#include "platform/HttpClient.h"

struct CurlReach {
    ProxyChoice proxy = ProxyChoice::Environment;
    std::string proxyHostPort;   // Given's "host:port"
    std::string trustedPem;      // for tests: certificates trusted in place of every store
};

// The system's trust store as libcurl was built to use it, read once from a fresh handle.
struct TrustStore {
    std::string bundle;      // "" for none
    std::string directory;   // "" for none
};
TrustStore BuiltInTrustStore();

// Sets the proxy and the trust store: CURL_CA_BUNDLE, else SSL_CERT_FILE, as the bundle
// and SSL_CERT_DIR as the hashed directory, when any of them is set (not empty), else
// builtIn. False when libcurl refused a setting.
bool ApplyReach(CURL* easy, const CurlReach& reach, const TrustStore& builtIn);
