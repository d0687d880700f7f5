// The HTTP manager's libcurl transport.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "httpmanager/core/BaseHttpClient.h"

namespace httpmgr {

// One libcurl easy transfer per call: nothing (connections included)
// survives from one transfer to the next. TLS peers and host names are
// verified against the machine's certificate store (tlstrust); only http
// and https are spoken, redirects are followed up to 5 times and only to
// http or https. Safe from several threads at once once set up.
class HttpClientCurl : public BaseHttpClient {
public:
    // The largest answer taken; a larger one fails the transfer (CURLcode 63
    // when its length is announced, else 23), its bytes not kept.
    static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

    // Initialises libcurl (CURL_GLOBAL_ALL); a failure ("CURL INIT ERROR!")
    // makes every transfer fail with "curl error: init faild".
    HttpClientCurl();
    ~HttpClientCurl() override;
    HttpClientCurl(const HttpClientCurl&) = delete;
    HttpClientCurl& operator=(const HttpClientCurl&) = delete;

    // Every transfer ends by `deadline`, the running ones and those still to
    // come: one that runs then is aborted, one that starts later fails at
    // once (the error "<code>#<libcurl text>" in both cases, and the Warn line
    // "transfer cut at the stop deadline: <url>"). For a stop; it cannot be
    // taken back. Any thread.
    void setDeadline(std::chrono::steady_clock::time_point deadline);

    // One transfer. The response has the final status when the transfer
    // ended without a libcurl error, else the error "<code>#<libcurl text>";
    // its body holds whatever arrived.
    [[nodiscard]] std::shared_ptr<HttpResponse> runSync(
        std::shared_ptr<HttpRequest> request) override;

private:
    // Records the outcome of a transfer in the response.
    static void fillResponse(HttpResponse& response, int curlCode, const std::string& curlText,
                             long status, std::string received);

    // Whether a deadline is set and has passed.
    [[nodiscard]] bool isPastDeadline() const;

    int initResult_;
    // Nanoseconds of the steady clock; 0 while no deadline is set.
    std::atomic<int64_t> deadline_{0};
};

}  // namespace httpmgr
