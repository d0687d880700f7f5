/*
 * Runs HTTP requests through an attached client and turns each attempt into one DataWrapper.
 * makeRequest fills in the manager's defaults. runSyncWrapper repeats runSync while an attempt
 * ends in kCodeRetry. runSync asks the interceptors to allow the attempt, lets the caller's fill
 * function change the request, sends it, lets the interceptors ask for a retry, and then parses or
 * classifies the answer. Log lines leave out user info in URLs, redact JSON secrets and show only
 * the size of parsed answers. The client and interceptor list are set before use and only read
 * during requests.
 */
#include "httpmanager/core/HttpManager.h"

#include <exception>

#include "filelog/Timber.h"
#include "httpmanager/core/BaseHttpClient.h"
#include "httpmanager/core/HttpInterceptor.h"
#include "httpmanager/core/HttpResponse.h"
#include "json/JsonUtils.h"
#include "pulib/NetUtil.h"
#include "utils/Text.h"

namespace httpmgr {

namespace {

constexpr long kStatusOk = 200;
constexpr long kStatusNoContent = 204;

// The starting result of every attempt, so each early return reports a network error.
DataWrapper NetworkError() {
    DataWrapper result;
    result.code = kCodeNetworkError;
    result.msg = "network err";
    return result;
}

}  // namespace

HttpInterceptor::~HttpInterceptor() = default;

DataWrapper HttpManager::request(const std::string& url, const std::string& path,
                                 const std::string& body, FillFunction fill, ParseFunction parse) {
    return runSyncWrapper(makeRequest(kMethodPost, url, path, body), fill, parse);
}

std::shared_ptr<HttpRequest> HttpManager::makeRequest(int method, const std::string& url,
                                                      const std::string& path,
                                                      const std::string& body) const {
    // Example: the 8 s default gives conn_timeout 8 and oper_timeout 16.
    auto request = std::make_shared<HttpRequest>(method, url, path, body);
    request->conn_timeout = defaultTimeout_;
    request->oper_timeout = defaultTimeout_ * 2;
    // runSyncWrapper's loop does not read retry_count. Only the interceptors decide whether
    // another attempt is made.
    request->retry_count = 3;
    request->proxy = defaultProxy_;
    return request;
}

void HttpManager::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
    // Not locked: add interceptors before any request runs.
    interceptors_.push_back(std::move(interceptor));
}

DataWrapper HttpManager::runSyncWrapper(std::shared_ptr<HttpRequest> request,
                                        const FillFunction& fill, const ParseFunction& parse) {
    // Checked here too, so a missing client or request returns at once without entering the loop.
    if (!client_ || !request) {
        return NetworkError();
    }
    DataWrapper result = runSync(request, fill, parse);
    int repetition = 0;
    // The same request object is reused, so fill runs on it again at each attempt. The loop ends
    // only when an attempt gives any other code. repetition is used only in the log.
    while (result.code == kCodeRetry) {
        ++repetition;
        TIMBER_LOG(timber::Verbose, "continue => code = %d, msg = %s, retry_count = %d",
                   result.code, result.msg.c_str(), repetition);
        result = runSync(request, fill, parse);
    }
    return result;
}

DataWrapper HttpManager::runSync(std::shared_ptr<HttpRequest> request, const FillFunction& fill,
                                 const ParseFunction& parse) {
    DataWrapper result = NetworkError();
    if (!client_ || !request) {
        return result;
    }
    size_t answerBytes = 0;  // of the answer being read, to place an error in it
    try {
        // The first interceptor that refuses stops the loop. Those after it are not asked, only it
        // is notified kStageRefused, and no interceptor gets kStageAllowed.
        for (const auto& interceptor : interceptors_) {
            if (!interceptor->allow(request)) {
                interceptor->notify(request, kStageRefused);
                result.code = kCodeLimited;
                result.msg = "Operation limited";
                return result;
            }
        }
        for (const auto& interceptor : interceptors_) {
            interceptor->notify(request, kStageAllowed);
        }

        // As logged: a password in the URL stays out of the log.
        const std::string url = PULIB::UrlWithoutUserInfo(request->fullUrl());
        const std::string method = request->methodName();
        TIMBER_LOG(timber::Info, "%d#%s req => %s, %s", clientKind_, method.c_str(), url.c_str(),
                   n11::RedactedJsonText(request->body()).c_str());
        // Runs after the Info line, so that line shows the body before fill. The Debug line after
        // it shows the time-outs and content type after fill.
        if (fill) {
            fill(request);
        }
        TIMBER_LOG(timber::Debug,
                   "%d#%s req => %s, conn_timeout=%d, oper_timeout=%d, retry_count=%d, "
                   "contenttype=%s",
                   clientKind_, method.c_str(), url.c_str(), request->conn_timeout,
                   request->oper_timeout, request->retry_count, request->contentType().c_str());

        for (const auto& interceptor : interceptors_) {
            interceptor->notify(request, kStageSending);
        }
        const std::shared_ptr<HttpResponse> response = client_->runSync(request);
        // A null response leaves the result as a network error, and no interceptor is notified
        // kStageAnswered.
        if (!response) {
            return result;
        }
        for (const auto& interceptor : interceptors_) {
            interceptor->notify(request, kStageAnswered);
        }

        const std::optional<long> status = response->status();
        // Retries are considered for a missing status or any status other than 200, including 204.
        // A 204 that no interceptor retries is then treated as success below.
        if (!status || *status != kStatusOk) {
            for (const auto& interceptor : interceptors_) {
                // The first interceptor that asks for a retry ends the attempt. Later interceptors
                // are not asked.
                if (!interceptor->shouldRetry(request, response)) {
                    continue;
                }
                if (!status) {
                    TIMBER_LOG(timber::Warn, "%d#%s retry => %s, errmsg => %s", clientKind_,
                               method.c_str(), url.c_str(), response->error().c_str());
                } else {
                    TIMBER_LOG(timber::Warn, "%d#%s retry => %s, errcode => %d", clientKind_,
                               method.c_str(), url.c_str(), static_cast<int>(*status));
                }
                result.code = kCodeRetry;
                return result;
            }
        }

        // No status means the client reported an error. The code stays kCodeNetworkError, and the
        // message is the client's error text.
        if (!status) {
            TIMBER_LOG(timber::Error, "%d#%s network err => %s, %s", clientKind_, method.c_str(),
                       url.c_str(), response->error().c_str());
            result.msg = response->error();
        } else if (*status == kStatusOk || *status == kStatusNoContent) {
            const std::string body = response->body();
            // Set before parse runs, so a JSON error thrown from parse can be placed within the
            // answer's size.
            answerBytes = body.size();
            if (parse) {
                // The caller knows the answer's members and logs them itself;
                // here, where any member might hold a secret, only its size.
                result = parse(static_cast<int>(*status), body);
                // Answers are at most HttpClientCurl::kMaxAnswerBytes (4 MiB).
                TIMBER_LOG(timber::Verbose, "%d#%s res => %s, an answer of %d bytes", clientKind_,
                           method.c_str(), url.c_str(), static_cast<int>(body.size()));
            } else {
                // A body that is not valid JSON leaves data null, yet the result is still code 0
                // with "ok".
                result.data = nullptr;
                if (!body.empty()) {
                    json parsed;
                    if (json_from_str(body, parsed)) {
                        result.data = std::move(parsed);
                    }
                }
                result.msg = "ok";
                result.code = kCodeOk;
                // Only this copy is redacted. result.data keeps the full answer.
                json shown = result.data;
                n11::RedactSecrets(shown);
                TIMBER_LOG(timber::Verbose, "%d#%s res => %s, %s", clientKind_, method.c_str(),
                           url.c_str(),
                           shown.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            }
        } else {
            // Example: status 404 gives the message "404#http error".
            result.msg = n11::JoinCode(static_cast<int>(*status), "http error");
            result.code = kCodeHttpError;
            TIMBER_LOG(timber::Error, "%d#%s http err => %s ,%d, %s", clientKind_, method.c_str(),
                       url.c_str(), static_cast<int>(*status),
                       n11::RedactedJsonText(response->body()).c_str());
        }
    } catch (const json::exception& e) {
        // The library's message may quote the answer: only its kind and place.
        result.msg = n11::JsonErrorText(e, answerBytes);
        TIMBER_LOG(timber::Error, "%s", result.msg.c_str());
    } catch (const std::exception& e) {
        // Other standard exceptions give their own text as the message. Exceptions of other types
        // are not caught here.
        TIMBER_LOG(timber::Error, "%s", e.what());
        result.msg = e.what();
    }
    return result;
}

}  // namespace httpmgr
