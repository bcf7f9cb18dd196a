// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/ProxySetting.h"

#include <algorithm>

namespace {

constexpr long HighestPort = 65535;

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsIpv6Character(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool IsPort(const std::string& digits)
{
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long port = std::stol(digits);
    return port >= 1 && port <= HighestPort;
}

bool IsHost(const std::string& host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::all_of(host.begin() + 1, host.end() - 1, IsIpv6Character);
    return !host.empty() && std::all_of(host.begin(), host.end(), IsNameCharacter);
}

}  // namespace

bool IsProxyHostPort(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    return colon != std::string::npos && IsHost(text.substr(0, colon)) && IsPort(text.substr(colon + 1));
}

bool ParseProxySetting(const std::string& text, ProxySetting* setting)
{
    if (text == "env") {
        *setting = {ProxyChoice::Environment, ""};
    } else if (text == "none") {
        *setting = {ProxyChoice::None, ""};
    } else if (IsProxyHostPort(text)) {
        *setting = {ProxyChoice::Given, text};
    } else {
        return false;
    }
    return true;
}

std::string ProxySettingText(const ProxySetting& setting)
{
    switch (setting.choice) {
    case ProxyChoice::Environment: return "env";
    case ProxyChoice::None: return "none";
    case ProxyChoice::Given: return setting.hostPort;
    }
    return "env";
}

void ApplyProxySetting(const ProxySetting& setting)
{
    UseProxy(setting.choice, setting.hostPort.c_str());
}
