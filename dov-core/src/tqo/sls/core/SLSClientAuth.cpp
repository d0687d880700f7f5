#include "tqo/sls/core/SLSClientAuth.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "filelog/Timber.h"
#include "httpmanager/core/HttpManager.h"
#include "json/JsonUtils.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/DataSpec.h"
#include "tqo/sls/core/SLSConf.h"

namespace tqo {
namespace sls {

namespace {

// Holds the semaphore from construction and gives it back once: explicitly
// before a callback runs, or at the end of the scope.
class SemaphoreHold {
public:
    explicit SemaphoreHold(n11::Semaphore& semaphore) : semaphore_(semaphore) {
        semaphore_.Acquire();
    }
    ~SemaphoreHold() { release(); }
    SemaphoreHold(const SemaphoreHold&) = delete;
    SemaphoreHold& operator=(const SemaphoreHold&) = delete;

    void release() {
        if (held_) {
            held_ = false;
            semaphore_.Release();
        }
    }

private:
    n11::Semaphore& semaphore_;
    bool held_ = true;
};

// "66889" => 66889; anything that is not the decimal text of a positive
// 32-bit number => 0, which the signing refuses.
int32_t AppIdOf(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// The names of the credentials that a send needs and the answer left empty,
// joined by ", "; empty when none is missing.
std::string MissingCredentials(const SLSAuthRes& result) {
    std::string missing;
    const std::pair<const char*, const std::string*> needed[] = {
        {"access_key_id", &result.access_key_id},
        {"access_key_secret", &result.access_key_secret},
        {"security_token", &result.security_token},
        {"endpoint", &result.endpoint},
        {"project", &result.project},
    };
    for (const auto& [name, value] : needed) {
        if (value->empty()) {
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    }
    return missing;
}

}  // namespace

std::shared_ptr<SLSClientAuth> SLSClientAuth::instance() {
    static const std::shared_ptr<SLSClientAuth> auth = std::make_shared<SLSClientAuth>();
    return auth;
}

void SLSClientAuth::setAuthRes(SLSAuthRes result) {
    cached_ = std::move(result);
    reusable_ = true;
    cachedAt_ = std::chrono::steady_clock::now();
}

void SLSClientAuth::resetForTesting() {
    semaphore_.Acquire();
    cached_ = SLSAuthRes();
    reusable_ = false;
    semaphore_.Release();
}

void SLSClientAuth::setHttpManager(std::weak_ptr<httpmgr::HttpManager> manager) {
    std::lock_guard<std::mutex> lock(refsMutex_);
    httpManager_ = std::move(manager);
}

void SLSClientAuth::setDataSpec(std::weak_ptr<DataSpec> dataSpec) {
    std::lock_guard<std::mutex> lock(refsMutex_);
    dataSpec_ = std::move(dataSpec);
}

void SLSClientAuth::setConf(std::weak_ptr<SLSConf> conf) {
    std::lock_guard<std::mutex> lock(refsMutex_);
    conf_ = std::move(conf);
}

void SLSClientAuth::auth(Callback callback) {
    std::shared_ptr<httpmgr::HttpManager> manager;
    std::shared_ptr<DataSpec> dataSpec;
    std::shared_ptr<SLSConf> conf;
    {
        std::lock_guard<std::mutex> lock(refsMutex_);
        manager = httpManager_.lock();
        dataSpec = dataSpec_.lock();
        conf = conf_.lock();
    }
    if (!manager) {
        return;
    }
    SemaphoreHold hold(semaphore_);
    // Counted from the exchange that brought the result: reusing it does not
    // make it younger.
    if (reusable_ && std::chrono::steady_clock::now() - cachedAt_ <
                         std::chrono::milliseconds(kReuseMilliseconds)) {
        SLSAuthRes reused = cached_;
        hold.release();
        TIMBER_LOG(timber::Verbose, "reuse auth res");
        if (callback) {
            callback(true, std::move(reused));
        }
        return;
    }
    reusable_ = false;
    const std::shared_ptr<Conf> sdkConf = Conf::instance();
    if (!dataSpec || !conf) {
        return;
    }

    SLSAuthReq request;
    request.app_id = AppIdOf(dataSpec->common.app_id);
    request.channel_id = dataSpec->tags.channel_id;
    request.lang = dataSpec->tags.language;
    request.os_type = sdkConf->os;
    request.version = dataSpec->tags.logger_sdk_version;
    request.key = conf->signKey;
    if (!request.sign() || conf->host.empty()) {
        SLSAuthRes last = cached_;
        hold.release();
        TIMBER_LOG(timber::Verbose, "invalid auth res");
        if (callback) {
            callback(false, std::move(last));
        }
        return;
    }

    std::string body;
    static_cast<void>(model_to_jsonstr(body, request));
    TIMBER_LOG(timber::Verbose, "sls auth = %s", n11::RedactedJsonText(body).c_str());
    const std::string userAgent = conf->userAgent;
    const httpmgr::DataWrapper outcome = manager->request(
        conf->host, conf->tokenPath, body,
        [&userAgent](std::shared_ptr<httpmgr::HttpRequest> httpRequest) {
            httpRequest->headers["User-Agent"] = userAgent;
            httpRequest->headers["Content-Type"] = "application/json; charset=utf-8";
            if (httpRequest->method == httpmgr::kMethodPost) {
                httpRequest->headers["Content-Length"] = std::to_string(httpRequest->body().size());
            }
        },
        [](int, const std::string& answer) { return parseAnswer(answer); });
    if (outcome.code != httpmgr::kCodeOk) {
        return;
    }

    const std::string answer = outcome.data.dump(-1, ' ', false, json::error_handler_t::replace);
    SLSAuthRes result;
    // A member of the wrong type stops the reading (logged there).
    const bool isRead = model_from_jsonstr(answer, result);
    TIMBER_LOG(timber::Verbose, "authVo = %s", n11::RedactedJsonText(answer).c_str());
    const std::string missing = MissingCredentials(result);
    if (result.error.code == 0 && !missing.empty()) {
        TIMBER_LOG(timber::Error, "the credential answer lacks %s", missing.c_str());
    }
    if (result.error.code == 0 && isRead && missing.empty()) {
        setAuthRes(result);
        hold.release();
        if (callback) {
            callback(true, std::move(result));
        }
    } else {
        hold.release();
        if (callback) {
            callback(false, SLSAuthRes());
        }
    }
}

// The answer's envelope decides the outcome:
//   no "error", "result" {"code","msg"}          => that code and msg, data the body
//   no "error" or "error": null                   => code 0, data the body, msg a
//                                                     string "result"
//   "error" {"code","msg"} or {"code","message"}  => that code and text, no data
//   any other "error"                             => code 0, no data
httpmgr::DataWrapper SLSClientAuth::parseAnswer(const std::string& body) {
    httpmgr::DataWrapper outcome;
    const json document = json::parse(body);
    if (!(document.is_object() && document.contains("error"))) {
        outcome.data = document;
        if (document.is_object() && document.contains("result")) {
            const json& result = document.at("result");
            if (result.is_object() && result.contains("msg") && result.contains("code")) {
                outcome.msg = result.at("msg").get<std::string>();
                outcome.code = result.at("code").get<int>();
                return outcome;
            }
        }
    }
    const json error = document.is_null() ? json() : document.value("error", json());
    if (error.is_null()) {
        outcome.code = 0;
        outcome.data = document;
        if (document.is_object() && document.contains("result") &&
            document.at("result").is_string()) {
            outcome.msg = document.at("result").get<std::string>();
        }
    } else if (error.is_object() && error.contains("code") && error.contains("msg")) {
        outcome.code = error.at("code").get<int>();
        outcome.msg = error.at("msg").get<std::string>();
    } else if (error.is_object() && error.contains("code") && error.contains("message")) {
        outcome.code = error.at("code").get<int>();
        outcome.msg = error.at("message").get<std::string>();
    }
    return outcome;
}

}  // namespace sls
}  // namespace tqo
