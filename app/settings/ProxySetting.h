// SPDX-License-Identifier: GPL-3.0-or-later
// The proxy choice as its texts write it: the kept setting's "env", "none" or "host:port",
// and the console's --proxy HOST:PORT.
#pragma once

#include <string>

#include "platform/HttpClient.h"

struct ProxySetting {
    ProxyChoice choice = ProxyChoice::Environment;
    std::string hostPort;   // Given's proxy
};

// A proxy's "host:port": a host name or IPv4 address (letters, digits, "-", "." and "_"),
// or an IPv6 address in brackets, then ":" and a port of 1 to 65535.
bool IsProxyHostPort(const std::string& text);

// "env", "none" or a host:port, into *setting; false for any other text.
bool ParseProxySetting(const std::string& text, ProxySetting* setting);
std::string ProxySettingText(const ProxySetting& setting);

// The choice for the GETs from now on (UseProxy).
void ApplyProxySetting(const ProxySetting& setting);
