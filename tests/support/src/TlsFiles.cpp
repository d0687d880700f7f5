/*
 * Gives the paths of the fixed test TLS files in the build's test data folder, and writes a
 * freshly generated self-signed CA certificate that is unrelated to them. OpenSSL objects are held
 * in unique_ptrs whose Freer deleter calls the matching free function, so each early return
 * releases them.
 */
#include "halvorin_test/TlsFiles.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace halvorin_test {

namespace {

std::string DataPath(const std::string& name) {
    return std::string(HALVORIN_TEST_SUPPORT_DATA_DIR) + "/tls/" + name;
}

// Binds the free function as a template argument, so the deleter holds no state.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

// A certificate authority's extension, e.g. (NID_basic_constraints, "critical,CA:TRUE").
bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, as for a self-signed certificate. The
    // extension object is freed on return because X509_add_ext adds its own copy.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1;
}

}  // namespace

std::string TestCaPath() { return DataPath("ca.pem"); }
std::string TestCertificatePath() { return DataPath("server.pem"); }
std::string TestKeyPath() { return DataPath("server.key"); }

// A P-256 key signs its own certificate, valid from now for one day. Version 2 is X.509 v3, which
// allows the CA extensions. The && chain stops at the first failing step, and then nothing is
// written.
bool WriteUnrelatedAuthority(const std::string& path) {
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    if (key == nullptr || certificate == nullptr) {
        return false;
    }
    X509* ca = certificate.get();
    X509_NAME* name = X509_get_subject_name(ca);
    const auto* commonName = reinterpret_cast<const unsigned char*>("Halvorin Unrelated Test CA");
    constexpr long kDay = 24 * 60 * 60;
    bool made = X509_set_version(ca, 2) == 1 &&
                ASN1_INTEGER_set(X509_get_serialNumber(ca), 1) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(ca), 0) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(ca), kDay) != nullptr &&
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) == 1 &&
                X509_set_issuer_name(ca, name) == 1 && X509_set_pubkey(ca, key.get()) == 1 &&
                AddExtension(ca, NID_basic_constraints, "critical,CA:TRUE") &&
                AddExtension(ca, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                X509_sign(ca, key.get(), EVP_sha256()) > 0;
    if (!made) {
        return false;
    }
    // The file is opened only after the certificate is complete. Close is always attempted, and a
    // failed write or a failed close both give false.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    made = PEM_write_X509(file, ca) == 1;
    return std::fclose(file) == 0 && made;
}

}  // namespace halvorin_test
