// The log-service credential exchange.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "httpmanager/core/DataWrapper.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"
#include "tqo/sls/core/SLSAuthModel.h"
#include "utils/Semaphore.h"

namespace httpmgr {
class HttpManager;
}

namespace tqo {
namespace sls {

struct DataSpec;
struct SLSConf;

// Obtains short-lived log-service credentials with one signed request to the
// credential path of the SDK server, one exchange at a time across the
// process. An answer counts only when it names every credential that a send
// needs (access key id and secret, security token, endpoint, project), each a
// non-empty text, and only the members that a send uses decide: another
// member of another type is ignored, with one Warn line per answer naming
// them. No log line quotes an answer that is not JSON (a parse failure is
// told by its kind, position and the answer's length), nor a secret, nor a
// member of another type than expected (only its type shows). The result of a successful exchange
// is handed out again without a request for 5000 ms after that exchange; handing it out does not
// extend that time.
//
// Called synchronously by the producers' token-refresh callbacks on their own
// threads. It owns none of the HTTP manager, the reporting identity or the
// endpoint settings: the reporter hands it weak references, and once those
// are gone every exchange ends without a callback.
class SLSClientAuth : public std::enable_shared_from_this<SLSClientAuth> {
public:
    using Callback = std::function<void(bool, SLSAuthRes)>;

    // The process's one instance, made on the first call.
    static std::shared_ptr<SLSClientAuth> instance();

    SLSClientAuth() = default;
    SLSClientAuth(const SLSClientAuth&) = delete;
    SLSClientAuth& operator=(const SLSClientAuth&) = delete;

    // Runs one exchange on the calling thread. Calls `callback` at most once,
    // on this thread, after the exchange has let go of its lock: with true
    // and the credentials, or with false (and the last good result when the
    // request could not be built, an empty one when the service refused or
    // its answer lacks a credential). It is not called when the HTTP manager,
    // the identity or the settings are gone, or when the request failed
    // (transport, status, unreadable answer, a non-zero code in the answer's
    // envelope).
    void auth(Callback callback);

    // Keeps the result as the one to reuse, for kReuseMilliseconds from now.
    void setAuthRes(SLSAuthRes result);

    void setHttpManager(std::weak_ptr<httpmgr::HttpManager> manager) EXCLUDES(refsMutex_);
    void setDataSpec(std::weak_ptr<DataSpec> dataSpec) EXCLUDES(refsMutex_);
    void setConf(std::weak_ptr<SLSConf> conf) EXCLUDES(refsMutex_);

    // Forgets the result to reuse, as a new process would.
    void resetForTesting();

    // The answer reader of the credential request: the outcome of an HTTP
    // 200 or 204 answer (see the .cpp). Throws the JSON library's errors for
    // a body that is not JSON or has members of the wrong type.
    [[nodiscard]] static httpmgr::DataWrapper parseAnswer(const std::string& body);

private:
    // Reuse window of a result.
    static constexpr int64_t kReuseMilliseconds = 5000;

    PULIB::Mutex refsMutex_;
    std::weak_ptr<httpmgr::HttpManager> httpManager_ GUARDED_BY(refsMutex_);
    std::weak_ptr<DataSpec> dataSpec_ GUARDED_BY(refsMutex_);
    std::weak_ptr<SLSConf> conf_ GUARDED_BY(refsMutex_);
    // Read and written only while the semaphore is held.
    SLSAuthRes cached_;
    bool reusable_ = false;
    std::chrono::steady_clock::time_point cachedAt_;
    n11::Semaphore semaphore_{1};
};

}  // namespace sls
}  // namespace tqo
