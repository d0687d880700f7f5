/*
 * Builds the libcurl options that every request of a download sets. Each chain of curl_easy_setopt
 * calls stops at the first refused option and returns its code. The connection options add the
 * share handle and a TLS 1.2 ceiling before the secure-request options. The header list is built
 * line by line from the context's headers.
 */
#include "downloader/detail/CurlOptions.h"

#include "downloader/detail/CurlGlobal.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/Log.h"
#include "tlstrust/TrustStore.h"

namespace DOWNLOADER {

namespace {
// The same list limits both the first request and every redirect it follows.
constexpr char kAllowedProtocols[] = "http,https";
}

CURLcode setSecureRequestOptions(CURL* easy, const std::string& caPath) {
    CURLcode code = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (code == CURLE_OK) {
        // An empty path selects the machine's store through tlstrust; otherwise the given CA
        // bundle file is used.
        code = caPath.empty() ? tlstrust::UseMachineStore(easy)
                              : curl_easy_setopt(easy, CURLOPT_CAINFO, caPath.c_str());
    }
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    }
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    }
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    }
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    }
    return code;
}

CURLcode setConnectionOptions(CURL* easy, const std::string& caPath) {
    CURLcode code = curl_easy_setopt(easy, CURLOPT_SHARE, curlShareHandle());
    if (code == CURLE_OK) {
        code = curl_easy_setopt(easy, CURLOPT_SSLVERSION,
                                static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    }
    if (code == CURLE_OK) {
        code = setSecureRequestOptions(easy, caPath);
    }
    return code;
}

curl_slist* makeHeaderList(const DownloadContext& context) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : context.httpHeaders) {
        const std::string line = name + ": " + value;
        writeLog(context.verboseOutput, "[downloader] CURLOPT_HTTPHEADER: %s.", line.c_str());
        // curl_slist_append returns null on failure and leaves the old list intact, so the list
        // built so far is still valid to return.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            // Out of memory: send the headers that made it.
            break;
        }
        list = grown;
    }
    return list;
}

// Any other status, 204 or 416 for example, does not count as a good answer.
bool isGoodResponseCode(long code) { return code == 200 || code == 206 || code == 350; }

}  // namespace DOWNLOADER
