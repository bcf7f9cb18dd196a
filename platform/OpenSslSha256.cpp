// SPDX-License-Identifier: GPL-3.0-or-later
// Sha256 over OpenSSL's libcrypto, through its EVP digest interface.
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace {

// The algorithm looked up once a process: a digest started with EVP_sha256() would have the
// library look it up again each time.
const EVP_MD* Sha256Algorithm()
{
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

}  // namespace

struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    bool failed = false;

    Context() { Start(); }
    ~Context() { EVP_MD_CTX_free(digest); }

    void Start()
    {
        failed = !digest || !Sha256Algorithm() || EVP_DigestInit_ex(digest, Sha256Algorithm(), nullptr) != 1;
    }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::Add(const void* bytes, std::size_t length)
{
    if (!context_->failed && length > 0)
        context_->failed = EVP_DigestUpdate(context_->digest, bytes, length) != 1;
}

bool Sha256::Finish(Sha256Digest* digest)
{
    unsigned int length = 0;
    const bool finished = !context_->failed &&
                          EVP_DigestFinal_ex(context_->digest, digest->data(), &length) == 1 &&
                          length == digest->size();
    context_->Start();
    return finished;
}
