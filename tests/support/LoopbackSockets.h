// SPDX-License-Identifier: GPL-3.0-or-later
// The socket steps the tests' own small servers share.
#pragma once

#include <cstddef>

// A listening socket on 127.0.0.1 at a free port, which goes to *port.
int ListenOnLoopback(int* port);

// Sends every byte, unless the peer goes away first; false then.
bool SendAll(int connection, const char* bytes, std::size_t length);
