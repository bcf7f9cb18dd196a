// SPDX-License-Identifier: GPL-3.0-or-later
// Sha256 over OpenSSL's libcrypto, through its EVP digest interface.
#include "platform/Sha256.h"

#include <openssl/evp.h>

struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    bool failed = false;

    Context() { Start(); }
    ~Context() { EVP_MD_CTX_free(digest); }

    void Start() { failed = !digest || EVP_DigestInit_ex(digest, EVP_sha256(), nullptr) != 1; }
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
