#include "tqo/sls/core/SLSClientAuth.h"

#include <cerrno>
#include <climits>
#include <cstdint>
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

// {expiration, number}, {error.message, array} => "expiration (number), error.message (array)"
std::string Described(const std::vector<AnswerMember>& members) {
    std::string text;
    for (const AnswerMember& member : members) {
        text += (text.empty() ? "" : ", ") + member.name + " (" + member.type + ")";
    }
    return text;
}

// The answer as a log line shows it: secrets redacted, and a member of
// another type than expected only by that type, since what it holds is
// unknown.
//   {"security_token":"t","expiration":["x"]} => {"expiration":"<array>","security_token":"***"}
std::string ShownAnswer(const json& answer, const AuthResReading& reading) {
    json shown = answer;
    n11::RedactSecrets(shown);
    for (const auto* members : {&reading.refused, &reading.skipped}) {
        for (const AnswerMember& member : *members) {
            const size_t dot = member.name.find('.');
            json& place = dot == std::string::npos
                              ? shown[member.name]
                              : shown[member.name.substr(0, dot)][member.name.substr(dot + 1)];
            place = "<" + member.type + ">";
        }
    }
    return shown.dump(-1, ' ', false, json::error_handler_t::replace);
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
    PULIB::MutexLock lock(refsMutex_);
    httpManager_ = std::move(manager);
}

void SLSClientAuth::setDataSpec(std::weak_ptr<DataSpec> dataSpec) {
    PULIB::MutexLock lock(refsMutex_);
    dataSpec_ = std::move(dataSpec);
}

void SLSClientAuth::setConf(std::weak_ptr<SLSConf> conf) {
    PULIB::MutexLock lock(refsMutex_);
    conf_ = std::move(conf);
}

void SLSClientAuth::auth(Callback callback) {
    std::shared_ptr<httpmgr::HttpManager> manager;
    std::shared_ptr<DataSpec> dataSpec;
    std::shared_ptr<SLSConf> conf;
    {
        PULIB::MutexLock lock(refsMutex_);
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

    SLSAuthRes result;
    AuthResReading reading;
    const bool isRead = ReadAuthRes(outcome.data, result, reading);
    TIMBER_LOG(timber::Verbose, "authVo = %s", ShownAnswer(outcome.data, reading).c_str());
    if (!reading.skipped.empty()) {
        TIMBER_LOG(timber::Warn, "the credential answer's members of another type are ignored: %s",
                   Described(reading.skipped).c_str());
    }
    if (!isRead) {
        TIMBER_LOG(timber::Error,
                   "the credential answer is refused: members that a send uses "
                   "have another type: %s",
                   Described(reading.refused).c_str());
    }
    const std::string missing = MissingCredentials(result);
    if (isRead && result.error.code == 0 && !missing.empty()) {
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
// Text that is not JSON, or a code that is not a 32-bit integer, gives
// kCodeNetworkError; a message of another type is left out.
httpmgr::DataWrapper SLSClientAuth::parseAnswer(const std::string& body) {
    httpmgr::DataWrapper outcome;
    json document;
    try {
        document = json::parse(body);
    } catch (const json::exception& error) {
        // The parser's message quotes what it read, perhaps a cut secret.
        outcome.code = httpmgr::kCodeNetworkError;
        outcome.msg =
            "the credential answer is not JSON: " + n11::JsonErrorText(error, body.size());
        TIMBER_LOG(timber::Error, "%s", outcome.msg.c_str());
        return outcome;
    }
    // The code and message of an envelope object.
    const auto takeEnvelope = [&outcome](const json& envelope, const char* messageKey) {
        const json& code = envelope.at("code");
        if (!n11::IsIntegerOf<int32_t>(code)) {
            outcome.code = httpmgr::kCodeNetworkError;
            outcome.msg = std::string("the credential answer's code is a ") + code.type_name() +
                          ", not a 32-bit number";
            TIMBER_LOG(timber::Error, "%s", outcome.msg.c_str());
            return;
        }
        outcome.code = code.get<int>();
        const json& message = envelope.at(messageKey);
        if (message.is_string()) {
            outcome.msg = message.get<std::string>();
        } else {
            TIMBER_LOG(timber::Warn, "the credential answer's %s is a %s and is ignored",
                       messageKey, message.type_name());
        }
    };
    if (!(document.is_object() && document.contains("error"))) {
        outcome.data = document;
        if (document.is_object() && document.contains("result")) {
            const json& result = document.at("result");
            if (result.is_object() && result.contains("msg") && result.contains("code")) {
                takeEnvelope(result, "msg");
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
        takeEnvelope(error, "msg");
    } else if (error.is_object() && error.contains("code") && error.contains("message")) {
        takeEnvelope(error, "message");
    }
    return outcome;
}

}  // namespace sls
}  // namespace tqo
