// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

constexpr long ValidSeconds = 24L * 60 * 60;

void AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string PemOf(X509* certificate)
{
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(memory);
    return pem;
}

}  // namespace

TestCertificate::TestCertificate()
    : certificate_(X509_new()), key_(EVP_EC_gen("P-256"))
{
    X509_set_version(certificate_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), ValidSeconds);
    X509_set_pubkey(certificate_, key_);
    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate_, name);
    AddExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate_, NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(certificate_, NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(certificate_, key_, EVP_sha256());
    pem_ = PemOf(certificate_);
}

TestCertificate::~TestCertificate()
{
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}
