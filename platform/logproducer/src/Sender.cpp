/*
 * Turns a batch into the service's JSON body, gzips it when zlib succeeds, and posts it with the
 * Sender's libcurl handle to <base>/logstores/<escaped logstore>/records. Callbacks read the
 * answer, keeping a capped body and the request id. The status is then mapped to a
 * log_producer_result, with 400 and 413 marked final and the Retry-After of a 429 or 503 kept.
 * Text that leaves in an outcome first has the token and access key id hidden and control
 * characters blanked. After each transfer the handle is reset, so options that point at this
 * call's local buffers do not outlive them.
 */
#include "Sender.h"

#include <curl/curl.h>
#include <zlib.h>

#include <cctype>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

#include "tlstrust/TrustStore.h"

namespace logproducer {

namespace {

// The whole-request limit below includes the connect phase, so a slow connect leaves less time for
// the rest of the transfer.
constexpr long kConnectTimeoutMs = 10000;
constexpr long kRequestTimeoutMs = 30000;
// Answer body bytes kept in memory; the rest is read and dropped.
constexpr size_t kMaxAnswerKept = 4096;
// Answer bytes quoted in an error message, counted before blanking and trimming.
constexpr size_t kMaxAnswerInError = 200;
constexpr const char* kUserAgent = "Halvorin-LogProducer/1.0";
constexpr const char* kWebProtocols = "http,https";
// Lower case and with the colon, because it is compared with the lowered start of each header
// line.
constexpr const char* kRequestIdHeader = "x-log-request-id:";
// Refusals of the batch itself, which no retry changes.
constexpr long kStatusMalformed = 400;
constexpr long kStatusTooLarge = 413;
// Answers whose Retry-After counts.
constexpr long kStatusTooManyRequests = 429;
constexpr long kStatusUnavailable = 503;
// Credentials shorter than this are not looked for in messages: they would
// hit ordinary words.
constexpr size_t kShortestHidden = 4;

struct Answer {
    std::string body;  // the first kMaxAnswerKept bytes
    std::string requestId;
};

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Leading and trailing blanks, tabs, CR and LF go: "  a b\r\n" => "a b". All-blank or empty input
// gives "".
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Bytes below 0x20 and DEL. Credentials go into header lines, where a CR or LF would split the
// line.
bool HasControlCharacter(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// Answer text fit for an error message: control characters become blanks.
std::string Printable(const std::string& text) {
    // The text is cut before blanking, so at most kMaxAnswerInError bytes remain, and fewer after
    // Trim.
    std::string result = text.substr(0, kMaxAnswerInError);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    return Trim(result);
}

// `text` with every occurrence of a credential replaced by "***": what the
// service or libcurl says about a send may quote the request.
//   "bad token t0k3n", {"t0k3n"} => "bad token ***"
std::string WithoutCredentials(std::string text, const Destination& destination) {
    for (const std::string* secret : {&destination.securityToken, &destination.accessKeyId}) {
        if (secret->size() < kShortestHidden) {
            continue;
        }
        // Each search resumes right after the three-byte "***" just inserted.
        for (size_t at = text.find(*secret); at != std::string::npos;
             at = text.find(*secret, at + 3)) {
            text.replace(at, secret->size(), "***");
        }
    }
    return text;
}

// The endpoint as a base URL, without a trailing slash; empty when it is not
// an http or https URL.
//   "logs.example.com", using http 0   => "https://logs.example.com"
//   "logs.example.com", using http 1   => "http://logs.example.com"
//   "HTTP://127.0.0.1:8080/"           => "HTTP://127.0.0.1:8080"
//   "ftp://logs.example.com", ""       => ""
std::string BaseUrl(const std::string& endpoint, bool usingHttp) {
    std::string url = Trim(endpoint);
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        // Without a scheme, usingHttp picks one. With a scheme, only http or https in any letter
        // case passes, and it is kept even when usingHttp says otherwise.
        url = (usingHttp ? "http://" : "https://") + url;
    } else {
        const std::string name = Lower(url.substr(0, scheme));
        if (name != "http" && name != "https") {
            return {};
        }
    }
    // Trailing slashes are removed so that "/logstores/..." can be appended without a doubled
    // slash.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    const size_t host = url.find("://") + 3;
    if (url.size() <= host || HasControlCharacter(url)) {
        return {};
    }
    return url;
}

// gzip (RFC 1952) of `input`; false when zlib fails.
bool Gzip(const std::string& input, std::string& output) {
    z_stream stream{};
    // Adding 16 to the largest window makes zlib write a gzip header and trailer instead of a zlib
    // one.
    constexpr int kGzipWindowBits = 15 + 16;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // With room of at least deflateBound, one deflate call with Z_FINISH is expected to end the
    // stream. Any other result returns false, and the caller then sends the plain body.
    output.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

// Maps the final HTTP status: 2xx is OK, and 401 and 404 are unauthorized. Every other 4xx except
// 408 and 429 is a refusal. 408, 429, 5xx and anything else, such as a 3xx since redirects are not
// followed, is a server error. Examples: 404 => LOG_PRODUCER_SEND_UNAUTHORIZED; 408 =>
// LOG_PRODUCER_SEND_SERVER_ERROR.
log_producer_result ResultOfStatus(long status) {
    if (status >= 200 && status < 300) {
        return LOG_PRODUCER_OK;
    }
    if (status == 401 || status == 404) {
        return LOG_PRODUCER_SEND_UNAUTHORIZED;
    }
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
        return LOG_PRODUCER_SEND_REJECTED;
    }
    return LOG_PRODUCER_SEND_SERVER_ERROR;
}

// Returns the full byte count even when nothing more is kept, because libcurl treats a shorter
// return as a write failure and stops the transfer. Two chunks of 3000 bytes keep 3000, then 1096.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const size_t bytes = size * count;
    if (answer->body.size() < kMaxAnswerKept) {
        answer->body.append(data, std::min(bytes, kMaxAnswerKept - answer->body.size()));
    }
    return bytes;
}

// libcurl calls this once per header line, CRLF included. Printable turns the CR and LF into
// blanks and Trim removes them from the id.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const std::string line(data, size * count);
    // Each status line begins a new response, for example an interim one, so an earlier id is
    // dropped and only the final answer's id remains.
    if (line.compare(0, 5, "HTTP/") == 0) {
        answer->requestId.clear();
    } else if (Lower(line.substr(0, std::char_traits<char>::length(kRequestIdHeader))) ==
               kRequestIdHeader) {
        answer->requestId =
            Printable(line.substr(std::char_traits<char>::length(kRequestIdHeader)));
    }
    return size * count;
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* shouldAbort = static_cast<const std::function<bool()>*>(user);
    return (*shouldAbort)() ? 1 : 0;
}

// Lets unique_ptr free a whole header list with curl_slist_free_all.
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

// curl_easy_init may return null. send then reports a network error instead of using the handle.
Sender::Sender(std::function<bool()> shouldAbort)
    : easy_(curl_easy_init()), shouldAbort_(std::move(shouldAbort)) {}

Sender::~Sender() {
    if (easy_ != nullptr) {
        curl_easy_cleanup(easy_);
    }
}

std::string Sender::BuildBody(const Destination& destination, const Batch& batch) {
    nlohmann::json tags = nlohmann::json::object();
    for (const auto& tag : destination.tags) {
        tags[tag.first] = tag.second;
    }
    nlohmann::json logs = nlohmann::json::array();
    for (const Record& record : batch.records) {
        nlohmann::json contents = nlohmann::json::array();
        // Texts are paired into [key, value] arrays; an unpaired last text is left out.
        for (size_t i = 0; i + 1 < record.texts.size(); i += 2) {
            contents.push_back(nlohmann::json::array({record.texts[i], record.texts[i + 1]}));
        }
        logs.push_back({{"time", record.time}, {"contents", std::move(contents)}});
    }
    const nlohmann::json body = {{"project", destination.project},
                                 {"topic", destination.topic},
                                 {"source", destination.source},
                                 {"tags", std::move(tags)},
                                 {"logs", std::move(logs)}};
    // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SendOutcome Sender::send(const Destination& destination, const Batch& batch) {
    SendOutcome outcome;
    outcome.logBytes = batch.bytes;
    const std::string base = BaseUrl(destination.endpoint, destination.usingHttp);
    // The destination is checked before any work. A bad endpoint, an empty logstore, or a control
    // character in a credential ends the send without a request, and this outcome is not marked
    // final.
    if (base.empty() || destination.logstore.empty() ||
        HasControlCharacter(destination.accessKeyId) ||
        HasControlCharacter(destination.securityToken)) {
        outcome.result = LOG_PRODUCER_SEND_INVALID_DESTINATION;
        outcome.error = base.empty()                   ? "the endpoint is not an http(s) URL"
                        : destination.logstore.empty() ? "no logstore"
                                                       : "the credentials hold control characters";
        return outcome;
    }
    if (easy_ == nullptr) {
        outcome.result = LOG_PRODUCER_SEND_NETWORK_ERROR;
        outcome.error = "cannot create a transfer";
        return outcome;
    }
    std::string body;
    std::string wire;
    try {
        // Only an exception from building the body is caught. It becomes a final refusal, so the
        // batch is given up rather than retried.
        body = BuildBody(destination, batch);
    } catch (const std::exception& error) {
        outcome.result = LOG_PRODUCER_SEND_REJECTED;
        outcome.isFinal = true;
        outcome.error = std::string("cannot encode the batch: ") + error.what();
        return outcome;
    }
    // When gzip fails, the plain JSON goes without Content-Encoding and compressedBytes counts the
    // plain body.
    const bool isCompressed = Gzip(body, wire);
    if (!isCompressed) {
        wire = body;
    }
    outcome.compressedBytes = wire.size();

    // The logstore is percent-encoded for the path. If escaping fails, that path segment is left
    // empty.
    char* escaped = curl_easy_escape(easy_, destination.logstore.data(),
                                     static_cast<int>(destination.logstore.size()));
    const std::string url = base + "/logstores/" + (escaped ? escaped : "") + "/records";
    curl_free(escaped);

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // curl_slist_append returns the list's head, which after the first call is the pointer already
    // held. Releasing first keeps reset from freeing the list it is about to hold. On failure null
    // comes back and the list built so far is kept.
    auto addHeader = [&headers](const std::string& line) {
        curl_slist* list = curl_slist_append(headers.get(), line.c_str());
        if (list != nullptr) {
            headers.release();
            headers.reset(list);
        }
    };
    addHeader("Content-Type: application/json");
    if (isCompressed) {
        addHeader("Content-Encoding: gzip");
    }
    // The size of the uncompressed JSON, sent whether or not the body is gzipped.
    addHeader("X-Log-Body-Raw-Size: " + std::to_string(body.size()));
    addHeader("Authorization: Bearer " + destination.securityToken);
    if (!destination.accessKeyId.empty()) {
        addHeader("X-Log-Access-Key-Id: " + destination.accessKeyId);
    }
    addHeader("Expect:");  // no 100-continue round trip

    Answer answer;
    // The error buffer, answer, header list and body live in this stack frame. libcurl only holds
    // pointers to them, and the reset below drops those pointers.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, wire.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(wire.size()));
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    // Keeps libcurl from using signals, since several sender threads transfer at once.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error);
    // Only http and https. Redirects are not followed, so a 3xx comes back as a status.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    static_cast<void>(tlstrust::UseMachineStore(easy_));
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    // Progress reporting must be on for the transfer-info callback, which is how shouldAbort_ is
    // asked during a request.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, &shouldAbort_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &answer);

    const CURLcode transfer = curl_easy_perform(easy_);
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reads Retry-After in both forms, a date as the seconds until it.
    curl_off_t retryAfter = 0;
    // Retry-After counts only for a completed 429 or 503 answer with a positive value; otherwise
    // retryAfter stays 0.
    if (transfer == CURLE_OK &&
        (status == kStatusTooManyRequests || status == kStatusUnavailable) &&
        curl_easy_getinfo(easy_, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
        outcome.retryAfter = std::chrono::seconds(retryAfter);
    }
    // The handle keeps its connection but forgets the buffers of this send.
    curl_easy_reset(easy_);
    outcome.requestId = answer.requestId;
    // On a transport failure the message is libcurl's error buffer when it holds text, else the
    // code's generic text, with credentials hidden.
    if (transfer != CURLE_OK) {
        outcome.result = LOG_PRODUCER_SEND_NETWORK_ERROR;
        outcome.error =
            transfer == CURLE_ABORTED_BY_CALLBACK
                ? "cut at the stop deadline"
                : WithoutCredentials(*error != '\0' ? error : curl_easy_strerror(transfer),
                                     destination);
        return outcome;
    }
    outcome.result = ResultOfStatus(status);
    // Only 400 and 413 are final. Other refusals may be retried, and the caller counts them in the
    // batch.
    outcome.isFinal = status == kStatusMalformed || status == kStatusTooLarge;
    if (outcome.result != LOG_PRODUCER_OK) {
        // Credentials are hidden across the whole kept body before the cut to kMaxAnswerInError,
        // so a secret that crosses the cut is still hidden.
        const std::string said = Printable(WithoutCredentials(answer.body, destination));
        outcome.error = "HTTP " + std::to_string(status) + (said.empty() ? "" : ": " + said);
    }
    return outcome;
}

}  // namespace logproducer
