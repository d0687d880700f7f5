// An observer and gatekeeper of the HTTP manager's attempts.
#pragma once

#include <memory>

namespace httpmgr {

class HttpRequest;
class HttpResponse;

// The stages passed to notify.
constexpr int kStageAllowed = 0;   // every interceptor allowed the attempt
constexpr int kStageSending = 1;   // the request is complete and about to be sent
constexpr int kStageAnswered = 2;  // the client returned a response object
constexpr int kStageRefused = 3;   // this interceptor refused the attempt

// Consulted by the manager, in list order, on the thread of the call.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor();
    virtual void notify(std::shared_ptr<HttpRequest> request, int stage) = 0;
    // False refuses the attempt.
    [[nodiscard]] virtual bool allow(std::shared_ptr<HttpRequest> request) = 0;
    // Asked for an answer other than status 200; true asks for another attempt.
    [[nodiscard]] virtual bool shouldRetry(std::shared_ptr<HttpRequest> request,
                                           std::shared_ptr<HttpResponse> response) = 0;
};

}  // namespace httpmgr
