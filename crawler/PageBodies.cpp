// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/PageBodies.h"

#include <cstring>
#include <unordered_set>

#include "platform/Sha256.h"

namespace {

struct DigestHash {
    std::size_t operator()(const Sha256Digest& digest) const
    {
        std::size_t hash = 0;
        std::memcpy(&hash, digest.data(), sizeof hash);
        return hash;
    }
};

std::unordered_set<Sha256Digest, DigestHash> met;

}  // namespace

bool MeetPageBody(const char* body, std::size_t length)
{
    Sha256 hash;
    hash.Add(body, length);
    Sha256Digest digest;
    return !hash.Finish(&digest) || met.insert(digest).second;
}

void ForgetPageBodies()
{
    met.clear();
}
