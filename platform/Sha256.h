// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 digests of byte streams, fed in pieces of any size; the system's crypto library
// computes them (OpenSslSha256.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <memory>

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* bytes, std::size_t length);
    // The digest of every byte added since the start; false when the library failed at
    // any step. The object then starts over, empty.
    bool Finish(Sha256Digest* digest);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
