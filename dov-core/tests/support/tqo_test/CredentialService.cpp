/*
 * Serves POST /api/sdk/sls/token on a loopback HTTP server for tests, recording each request's
 * body and headers and answering with a status and JSON body that `answer` can change.
 * `holdAnswers` parks handler threads on a condition variable until it is turned off or the object
 * is destroyed, so a test can inspect requests while they are still open. `isSignedWithOurKey`
 * recomputes a request's signature independently: fixed-order fields plus the key,
 * percent-encoded, then upper-case MD5 hex. The recorded requests, status, body and hold flags are
 * shared with the handler threads under `mutex_`.
 */
#include "tqo_test/CredentialService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "halvorin_test/LoopbackServer.h"

namespace tqo_test {

namespace {

// Written apart from the product's signing code, so that the two check each
// other.

// Every byte but ASCII letters, digits and "-_.~" as "%" and two upper-case
// hex digits: "a=b&c" => "a%3Db%26c", "é" => "%C3%A9".
std::string PercentEncoded(const std::string& text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The comparisons run on the unsigned byte, so bytes above 0x7F are escaped rather than
        // read as negative chars.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
            byte == '~') {
            encoded += c;
        } else {
            // Room for "%", two hex digits and the terminator; "%%" in the format writes the
            // literal percent sign.
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

// The MD5 digest as 32 upper-case hex digits; empty when OpenSSL fails.
std::string Md5UpperHex(const std::string& bytes) {
    // EVP_MAX_MD_SIZE bounds any digest; `size` receives the real length, 16 bytes for MD5, which
    // gives 32 hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        return {};
    }
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02X", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

CredentialService::CredentialService(std::string signKey)
    : signKey_(std::move(signKey)),
      answer_(credentials("http://127.0.0.1:1")),
      http_(std::make_unique<httplib::Server>()) {
    http_->Post("/api/sdk/sls/token",
                [this](const httplib::Request& request, httplib::Response& response) {
                    // The lock covers the recording; `wait` releases it while parked, so other
                    // handlers, `answer` and `holdAnswers` can still run.
                    std::unique_lock<std::mutex> lock(mutex_);
                    Request seen;
                    seen.body = request.body;
                    for (const auto& [name, value] : request.headers) {
                        seen.headers[name] = value;
                    }
                    requests_.push_back(seen);
                    // The status and body are read only after waking, so a change made while
                    // requests are held applies to them once they are released.
                    released_.wait(lock, [this] { return !holding_ || ending_; });
                    response.status = status_;
                    response.set_content(answer_, "application/json");
                });
    // The route is registered on `http_` before the loopback server is built from it.
    server_ = std::make_unique<halvorin_test::LoopbackServer>(*http_);
}

CredentialService::~CredentialService() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // `ending_` is set under the lock and parked handlers are woken before the server is
        // destroyed, so no handler is left waiting on `released_` while it stops.
        ending_ = true;
    }
    released_.notify_all();
    server_.reset();
}

// True when the loopback server reports a positive port.
bool CredentialService::isServing() const { return server_->port() > 0; }

std::string CredentialService::origin() const { return server_->origin(); }

void CredentialService::answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    answer_ = std::move(body);
}

// Turning the hold on parks the handlers of later requests; turning it off wakes every parked
// handler. The notify runs after the lock is dropped.
void CredentialService::holdAnswers(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = on;
    }
    released_.notify_all();
}

std::string CredentialService::credentials(const std::string& endpoint, const std::string& logstore,
                                           const std::string& sdkErrorLogstore) {
    // The error member is null and the id, secret, token and project are fixed; only the endpoint
    // and the two logstores vary.
    return nlohmann::json{{"error", nullptr},
                          {"access_key_id", "id-1"},
                          {"access_key_secret", "secret-1"},
                          {"security_token", "token-1"},
                          {"endpoint", endpoint},
                          {"project", "p"},
                          {"logstore", logstore},
                          {"sdk_error_logstore", sdkErrorLogstore}}
        .dump();
}

std::vector<CredentialService::Request> CredentialService::requests() const {
    // Returns a copy under the lock, so a test can read it while handlers still record.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool CredentialService::isSignedWithOurKey(const std::string& body) const {
    // Parsing without exceptions yields a discarded value for bad JSON; the first `at` on it then
    // throws a json exception, which ends in false.
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    try {
        // Fields are joined in alphabetical order of name with the key last, e.g.
        // "app_id=1&channel_id=c&...&key=K"; the whole text is then percent-encoded, '=' and '&'
        // included, before hashing.
        const std::string text = "app_id=" + std::to_string(request.at("app_id").get<int64_t>()) +
                                 "&channel_id=" + request.at("channel_id").get<std::string>() +
                                 "&lang=" + request.at("lang").get<std::string>() +
                                 "&nonce_str=" + request.at("nonce_str").get<std::string>() +
                                 "&os_type=" + request.at("os_type").get<std::string>() +
                                 "&version=" + request.at("version").get<std::string>() +
                                 "&key=" + signKey_;
        const std::string expected = Md5UpperHex(PercentEncoded(text));
        // An empty digest means hashing failed and never matches; a missing or mistyped `sign` or
        // field throws and returns false below.
        return !expected.empty() && request.at("sign").get<std::string>() == expected;
    } catch (const nlohmann::json::exception&) {
        return false;  // not a request, or a member missing or of another type
    }
}

}  // namespace tqo_test
