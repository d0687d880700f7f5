#include "tqo_test/CredentialService.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "halvorin_test/LoopbackServer.h"
#include "tqo/sls/core/SLSAuthModel.h"

namespace tqo_test {

CredentialService::CredentialService(std::string signKey)
    : signKey_(std::move(signKey)),
      answer_(credentials("http://127.0.0.1:1")),
      http_(std::make_unique<httplib::Server>()) {
    http_->Post("/api/sdk/sls/token",
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::unique_lock<std::mutex> lock(mutex_);
                    Request seen;
                    seen.body = request.body;
                    for (const auto& [name, value] : request.headers) {
                        seen.headers[name] = value;
                    }
                    requests_.push_back(seen);
                    released_.wait(lock, [this] { return !holding_ || ending_; });
                    response.status = status_;
                    response.set_content(answer_, "application/json");
                });
    server_ = std::make_unique<halvorin_test::LoopbackServer>(*http_);
}

CredentialService::~CredentialService() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    released_.notify_all();
    server_.reset();
}

bool CredentialService::isServing() const { return server_->port() > 0; }

std::string CredentialService::origin() const { return server_->origin(); }

void CredentialService::answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    answer_ = std::move(body);
}

void CredentialService::holdAnswers(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = on;
    }
    released_.notify_all();
}

std::string CredentialService::credentials(const std::string& endpoint, const std::string& logstore,
                                           const std::string& sdkErrorLogstore) {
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
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool CredentialService::isSignedWithOurKey(const std::string& body) const {
    const nlohmann::json request = nlohmann::json::parse(body);
    tqo::sls::SLSAuthReq check;
    check.app_id = request.at("app_id").get<int32_t>();
    check.channel_id = request.at("channel_id").get<std::string>();
    check.lang = request.at("lang").get<std::string>();
    check.nonce_str = request.at("nonce_str").get<std::string>();
    check.os_type = request.at("os_type").get<std::string>();
    check.version = request.at("version").get<std::string>();
    check.key = signKey_;
    return request.at("sign").get<std::string>() == check.computeSignature();
}

}  // namespace tqo_test
