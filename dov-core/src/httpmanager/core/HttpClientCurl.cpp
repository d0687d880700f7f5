/*
 * Runs one blocking libcurl transfer per runSync call and turns the outcome into an HttpResponse.
 * runSync puts every libcurl resource in a Transfer, so each exit path frees them. It then sets
 * the method, TLS checks, size cap, time-outs and deadline watch, performs the transfer, and
 * passes the code, status and received bytes to fillResponse. The answer grows in a capped buffer
 * through WriteCallback. The only state shared between calls is initResult_, fixed at
 * construction, and the atomic deadline_. setDeadline may write deadline_ from any thread, and
 * each running transfer polls it through its progress callback.
 */
#include "httpmanager/core/HttpClientCurl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "filelog/Timber.h"
#include "httpmanager/core/HttpRequest.h"
#include "httpmanager/core/HttpResponse.h"
#include "tlstrust/TrustStore.h"
#include "utils/Text.h"

namespace httpmgr {

namespace {

// Passed as CURLOPT_MAXREDIRS, so a sixth redirect ends the transfer with a libcurl error.
constexpr long kMaxRedirects = 5;

// The receive buffer of one transfer.
struct ReceiveBuffer {
    char* data = nullptr;
    size_t length = 0;
    bool isTooLarge = false;  // the answer went past kMaxAnswerBytes
};

// Appends each chunk and keeps a NUL after the last byte. Returning anything other than the
// chunk's size makes libcurl fail the transfer.
size_t WriteCallback(char* contents, size_t size, size_t count, void* user) {
    auto* buffer = static_cast<ReceiveBuffer*>(user);
    const uint64_t chunk = static_cast<uint64_t>(size) * count;
    // The test compares against the room left rather than summing, so it cannot overflow. length
    // never exceeds the cap, so the subtraction cannot wrap. Example: length 4194300 and chunk 10
    // gives room 4, so the chunk is refused.
    if (chunk > HttpClientCurl::kMaxAnswerBytes - buffer->length) {
        buffer->isTooLarge = true;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    char* grown = static_cast<char*>(
        std::realloc(buffer->data, static_cast<size_t>(buffer->length + chunk + 1)));
    if (grown == nullptr) {
        std::printf("not enough memory (realloc returned NULL)\n");
        return 0;
    }
    buffer->data = grown;
    std::memcpy(buffer->data + buffer->length, contents, static_cast<size_t>(chunk));
    buffer->length += static_cast<size_t>(chunk);
    buffer->data[buffer->length] = '\0';
    return static_cast<size_t>(chunk);
}

// libcurl's progress function: a true answer of the condition aborts the
// transfer (CURLE_ABORTED_BY_CALLBACK).
int AbortWhen(void* condition, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // `condition` is the std::function that runSync passes as CURLOPT_XFERINFODATA. libcurl calls
    // this during the transfer, so a deadline set later is still seen.
    return (*static_cast<const std::function<bool()>*>(condition))() ? 1 : 0;
}

// Uses the steady clock, the same clock as the time_point given to setDeadline, so the two counts
// compare directly.
int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What each transfer owns, released on every way out.
struct Transfer {
    CURL* easy = nullptr;
    ReceiveBuffer buffer;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;

    // The easy handle is cleaned up only if curl_easy_init produced one. The header list, mime and
    // buffer are released as they stand.
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        std::free(buffer.data);
    }
};

}  // namespace

BaseHttpClient::~BaseHttpClient() = default;

// curl_global_init runs once per client. Its result is kept because every runSync checks it before
// starting a transfer.
HttpClientCurl::HttpClientCurl()
    : initResult_(static_cast<int>(curl_global_init(CURL_GLOBAL_ALL))) {
    if (initResult_ != 0) {
        TIMBER_LOG(timber::Error, "CURL INIT ERROR!");
    }
}

// libcurl stays initialised for the rest of the process.
HttpClientCurl::~HttpClientCurl() = default;

// The value is clamped to at least 1, so a time_point whose count is 0 or less still counts as a
// set deadline. Example: count 0 is stored as 1.
void HttpClientCurl::setDeadline(std::chrono::steady_clock::time_point deadline) {
    // Never 0, which means "no deadline".
    deadline_ = std::max<int64_t>(
        1,
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
}

bool HttpClientCurl::isPastDeadline() const {
    // One atomic load, so a concurrent setDeadline cannot give two different values within one
    // check.
    const int64_t deadline = deadline_.load();
    return deadline != 0 && NowNanoseconds() >= deadline;
}

std::shared_ptr<HttpResponse> HttpClientCurl::runSync(std::shared_ptr<HttpRequest> request) {
    // The response exists before any check, so every early return still hands back an object. A
    // null request gets one with nothing set.
    auto response = std::make_shared<HttpResponse>();
    if (!request) {
        return response;
    }
    Transfer transfer;
    // Short-circuit: when global init failed, curl_easy_init is never called.
    if (initResult_ != 0 || (transfer.easy = curl_easy_init()) == nullptr) {
        response->setError("curl error: init faild");
        return response;
    }
    CURL* easy = transfer.easy;
    // A one-byte start means the buffer is non-null even when no bytes arrive, so an empty answer
    // becomes an empty string.
    transfer.buffer.data = static_cast<char*>(std::malloc(1));

    // Form requests replace this with formUrl below.
    std::string urlToSend = request->fullUrl();
    // libcurl does not copy the POST fields: this copy lives until the end.
    const std::string body = request->body();
    // Builds one mime part per member of `form`, named by its key. The mime goes into the Transfer
    // so it is freed after the transfer.
    const auto addFormParts = [&transfer, easy](const nlohmann::json& form) {
        transfer.mime = curl_mime_init(easy);
        for (auto it = form.begin(); it != form.end(); ++it) {
            // A member that is not a string throws the JSON library's type
            // error out of the transfer.
            const std::string value = it.value().get<std::string>();
            // Only the log line differs. A member named "file" still becomes a part, but its value
            // stays out of the log.
            if (it.key() == "file") {
                TIMBER_LOG(timber::Verbose, "skipped file");
            } else {
                TIMBER_LOG(timber::Verbose, "formed key=%s, value=%s", it.key().c_str(),
                           value.c_str());
            }
            curl_mimepart* part = curl_mime_addpart(transfer.mime);
            curl_mime_name(part, it.key().c_str());
            curl_mime_data(part, value.c_str(), value.size());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
    };
    switch (request->method) {
        case kMethodPost:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            break;
        case kMethodGet:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case kMethodForm:
            urlToSend = request->formUrl();
            addFormParts(request->formData());
            break;
        // Other methods set no method option and keep libcurl's default request.
        default:
            break;
    }

    curl_easy_setopt(easy, CURLOPT_URL, urlToSend.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The result is ignored. VERIFYPEER and VERIFYHOST stay set either way.
    static_cast<void>(tlstrust::UseMachineStore(easy));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.buffer);
    // This refuses an answer whose length is announced up front (code 63). WriteCallback catches
    // one that only grows past the cap (code 23).
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(HttpClientCurl::kMaxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request->conn_timeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request->oper_timeout));
    // Loaded once, so the remaining time and isDeadlineFirst come from the same deadline.
    const int64_t deadline = deadline_.load();
    bool isDeadlineFirst = false;  // the deadline comes before the request's own time-out
    if (deadline != 0) {
        // A transfer that starts under a deadline never outlasts it.
        const int64_t leftMs = (deadline - NowNanoseconds() + 999999) / 1000000;
        if (leftMs <= 0) {
            TIMBER_LOG(timber::Warn, "transfer cut at the stop deadline: %s", urlToSend.c_str());
            response->setError(n11::JoinCode(CURLE_OPERATION_TIMEDOUT,
                                             curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
            return response;
        }
        // A positive limit in seconds is capped at the time left. Zero or less means no limit of
        // its own, so the time left is used. Example: 8 s with 3000 ms left gives 3000, and 8 s
        // with 20000 ms left gives 8000.
        const auto within = [leftMs](int seconds) {
            return seconds > 0 ? std::min<int64_t>(int64_t{seconds} * 1000, leftMs) : leftMs;
        };
        // Example: oper_timeout 16 s with 5000 ms left gives true, so a libcurl time-out later
        // counts as a cut.
        isDeadlineFirst = request->oper_timeout <= 0 || leftMs < request->oper_timeout * 1000;
        // These are set after the second-based options above, so they are the limits in force.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(within(request->conn_timeout)));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(within(request->oper_timeout)));
    }
    // A deadline set while the transfer runs aborts it.
    const std::function<bool()> pastDeadline = [this] { return isPastDeadline(); };
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, AbortWhen);
    // The address stays valid because pastDeadline outlives curl_easy_perform in this scope.
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &pastDeadline);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which matters when several threads run
    // transfers at once.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);

    std::string proxy;
    // A port of 0 or less means no proxy.
    if (request->proxy.port > 0) {
        proxy = request->proxy.host + ":" + std::to_string(request->proxy.port);
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        TIMBER_LOG(timber::Verbose, "curl proxy info %s:%d", request->proxy.host.c_str(),
                   request->proxy.port);
    }

    for (const auto& [key, value] : request->headers) {
        const std::string line = key + ": " + value;
        // Each header becomes one "Key: value" line. The list is freed by the Transfer.
        transfer.headers = curl_slist_append(transfer.headers, line.c_str());
        TIMBER_LOG(timber::Verbose, "curl header info %s:%s", key.c_str(), value.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    // A time-out counts as a cut only when the deadline was the tighter limit or has passed. A
    // request that hits its own shorter time-out is logged as a plain error.
    const bool isCut = code == CURLE_ABORTED_BY_CALLBACK ||
                       (code == CURLE_OPERATION_TIMEDOUT && (isDeadlineFirst || isPastDeadline()));
    if (isCut) {
        TIMBER_LOG(timber::Warn, "transfer cut at the stop deadline: %s", urlToSend.c_str());
    }
    if (code == CURLE_FILESIZE_EXCEEDED || transfer.buffer.isTooLarge) {
        TIMBER_LOG(timber::Error, "answer larger than %d bytes refused: %s",
                   static_cast<int>(kMaxAnswerBytes), urlToSend.c_str());
    }
    // The HTTP status is read only after success, so it stays 0 on any libcurl error.
    if (code != CURLE_OK) {
        TIMBER_LOG(timber::Error, "curl error code: %d", static_cast<int>(code));
        TIMBER_LOG(timber::Error, "curl error msg: %s", curl_easy_strerror(code));
    } else {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        TIMBER_LOG(timber::Verbose, "curl http code :%d", static_cast<int>(status));
    }
    std::string received;
    // The bytes of a refused oversized answer are dropped. Bytes from other failures are kept.
    if (transfer.buffer.data != nullptr && !transfer.buffer.isTooLarge) {
        received.assign(transfer.buffer.data, transfer.buffer.length);
    }
    fillResponse(*response, static_cast<int>(code), curl_easy_strerror(code), status,
                 std::move(received));
    return response;
}

// On success the response gets the status. Otherwise it gets the error "<code>#<libcurl text>" and
// no status. The body is set in both cases.
void HttpClientCurl::fillResponse(HttpResponse& response, int curlCode, const std::string& curlText,
                                  long status, std::string received) {
    if (curlCode == CURLE_OK) {
        response.setStatus(status);
    } else {
        response.setError(n11::JoinCode(curlCode, curlText));
    }
    response.setBody(std::move(received));
}

}  // namespace httpmgr
