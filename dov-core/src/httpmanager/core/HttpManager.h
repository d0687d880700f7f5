// The analytics library's synchronous HTTP requests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "httpmanager/core/DataWrapper.h"
#include "httpmanager/core/HttpRequest.h"

namespace tqo {
namespace utils {
class ThreadPool;
}
}  // namespace tqo

namespace httpmgr {

class BaseHttpClient;
class HttpInterceptor;

// Runs requests through its client and reports each outcome as one
// DataWrapper: code 0 and the parsed JSON answer for status 200 or 204,
// kCodeHttpError for any other status, kCodeNetworkError when the transfer
// failed, or what the caller's parse function makes of the answer.
// Interceptors, consulted in order, may refuse an attempt or ask for another.
//
// The creator sets the client, the interceptors and the pool before the first
// request; afterwards any thread may call request at the same time (each call
// is synchronous and shares nothing that changes). Log lines and messages
// never show the secrets of a JSON body (see n11::RedactSecrets), an answer
// that is not JSON (only its length), nor the text that the JSON library's
// error messages quote (an error of the library from the parse function is
// told by its kind and place, n11::JsonErrorText).
class HttpManager : public std::enable_shared_from_this<HttpManager> {
public:
    // Called with the request at the start of each attempt; may change it.
    using FillFunction = std::function<void(std::shared_ptr<HttpRequest>)>;
    // Makes the outcome of status 200 or 204 from the status and body.
    using ParseFunction = std::function<DataWrapper(int status, const std::string& body)>;

    HttpManager() = default;
    HttpManager(const HttpManager&) = delete;
    HttpManager& operator=(const HttpManager&) = delete;

    // A POST of `body` to url + path (makeRequest), run by runSyncWrapper.
    [[nodiscard]] DataWrapper request(const std::string& url, const std::string& path,
                                      const std::string& body, FillFunction fill,
                                      ParseFunction parse);

    // A request with the manager's defaults: conn_timeout the default time-out
    // (8 s), oper_timeout twice that, retry_count 3, the default proxy.
    [[nodiscard]] std::shared_ptr<HttpRequest> makeRequest(int method, const std::string& url,
                                                           const std::string& path,
                                                           const std::string& body) const;

    // Attempts the request again while an interceptor asks for it; never
    // returns kCodeRetry.
    [[nodiscard]] DataWrapper runSyncWrapper(std::shared_ptr<HttpRequest> request,
                                             const FillFunction& fill, const ParseFunction& parse);
    // One attempt.
    [[nodiscard]] DataWrapper runSync(std::shared_ptr<HttpRequest> request,
                                      const FillFunction& fill, const ParseFunction& parse);

    [[nodiscard]] int clientKind() const { return clientKind_; }
    void setClient(std::shared_ptr<BaseHttpClient> client) { client_ = std::move(client); }
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    void setThreadPool(std::weak_ptr<tqo::utils::ThreadPool> pool) { pool_ = std::move(pool); }

private:
    int defaultTimeout_ = 8;  // seconds
    int clientKind_ = 1;      // 0: no client is attached; starts every log line
    HttpProxy defaultProxy_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
    std::shared_ptr<BaseHttpClient> client_;
    std::weak_ptr<tqo::utils::ThreadPool> pool_;  // not used by the requests
};

}  // namespace httpmgr
