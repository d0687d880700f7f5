// The options that every request of a download shares.
#pragma once

#include <curl/curl.h>

#include <string>

namespace DOWNLOADER {

struct DownloadContext;

// Redirects a request follows at the most.
constexpr long kMaxRedirects = 5;

// TLS peer and host verification on, with caPath as the CA bundle when it is
// not empty (else the machine's certificate store, see tlstrust); http and
// https only, also for
// redirects, which are followed up to kMaxRedirects. Returns the first option
// that libcurl refused, or CURLE_OK.
CURLcode setSecureRequestOptions(CURL* easy, const std::string& caPath);

// The options on which libcurl decides whether a request may take over a
// connection that another request of the download left open: the process's
// share handle (DNS and TLS session caches), TLS at most 1.2 and the secure
// request options above. Every request of a download sets them alike, so that
// the file-information request's connection carries the first transfer.
// Returns the first option that libcurl refused, or CURLE_OK.
CURLcode setConnectionOptions(CURL* easy, const std::string& caPath);

// One "Name: value" line per entry of the context's httpHeaders, in key order,
// each also logged to the verbose output as
// "[downloader] CURLOPT_HTTPHEADER: <line>."; null when there are none. The
// caller frees the list with curl_slist_free_all.
curl_slist* makeHeaderList(const DownloadContext& context);

// A transfer's HTTP status that counts as a good answer (200, 206, 350).
bool isGoodResponseCode(long code);

}  // namespace DOWNLOADER
