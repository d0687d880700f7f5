// The machine's certificate store on the stand-in machine: libcurl's own
// authorities (the system's bundle) and those of the "ca_file" setting.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <set>

#include "standin/machine.h"
#include "tlstrust/TrustStore.h"

namespace tlstrust {

namespace {

std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& systemStoreForTesting() {
    static std::string caFile;
    return caFile;
}

// The path handed to libcurl's callback, alive as long as the process, since
// a transfer may connect (and call back) long after it was set up.
const std::string* keptPath(const std::string& path) {
    static std::set<std::string> paths;
    std::lock_guard<std::mutex> lock(storeMutex());
    return &*paths.insert(path).first;
}

// CURLOPT_SSL_CTX_FUNCTION: runs for each new connection, after libcurl has
// loaded the system's authorities into the context's store.
CURLcode addAuthorities(CURL*, void* sslContext, void* path) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store == nullptr ||
        X509_STORE_load_file(store, static_cast<const std::string*>(path)->c_str()) != 1) {
        // Nothing added: the system's authorities stay.
        ERR_clear_error();
    }
    return CURLE_OK;
}

}  // namespace

CURLcode UseMachineStore(CURL* easy) {
    std::string system;
    {
        std::lock_guard<std::mutex> lock(storeMutex());
        system = systemStoreForTesting();
    }
    CURLcode code = CURLE_OK;
    if (!system.empty()) {
        code = curl_easy_setopt(easy, CURLOPT_CAINFO, system.c_str());
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
    }
    const std::string caFile = standin::GetMachineSetting("ca_file");
    if (code == CURLE_OK && !caFile.empty()) {
        code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addAuthorities);
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA,
                                    const_cast<std::string*>(keptPath(caFile)));
        }
        // libcurl may keep a store for later connections; one with these
        // additions must not outlive a change of the setting.
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        }
    }
    return code;
}

void SetSystemStoreForTesting(const std::string& caFile) {
    std::lock_guard<std::mutex> lock(storeMutex());
    systemStoreForTesting() = caFile;
}

}  // namespace tlstrust
