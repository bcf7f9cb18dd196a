// SPDX-License-Identifier: GPL-3.0-or-later
// A self-signed certificate for 127.0.0.1 with its key, made afresh for a test, so that a
// TLS fixture can be trusted by that test alone.
#pragma once

#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

class TestCertificate {
public:
    TestCertificate();
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* Certificate() const { return certificate_; }
    EVP_PKEY* Key() const { return key_; }
    const std::string& Pem() const { return pem_; }   // the certificate as PEM text

private:
    X509* certificate_ = nullptr;
    EVP_PKEY* key_ = nullptr;
    std::string pem_;
};
