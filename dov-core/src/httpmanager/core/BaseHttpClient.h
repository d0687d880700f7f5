// The HTTP manager's transport.
#pragma once

#include <memory>

namespace httpmgr {

class HttpRequest;
class HttpResponse;

// Runs one transfer for a request, synchronously on the calling thread.
// Implementations may be used from several threads at once.
class BaseHttpClient {
public:
    virtual ~BaseHttpClient();
    // The response of one transfer; a null request gives an empty response.
    [[nodiscard]] virtual std::shared_ptr<HttpResponse> runSync(
        std::shared_ptr<HttpRequest> request) = 0;
};

}  // namespace httpmgr
