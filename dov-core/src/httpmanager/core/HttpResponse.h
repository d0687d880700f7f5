// What one transfer of the HTTP manager's client brought back.
#pragma once

#include <optional>
#include <string>

namespace httpmgr {

// The final HTTP status (only when the transfer ended without a transport
// error), the transport error text and the bytes received, also those that
// arrived before a failure.
class HttpResponse {
public:
    [[nodiscard]] std::optional<long> status() const { return status_; }
    void setStatus(long status) { status_ = status; }
    [[nodiscard]] std::string error() const { return error_; }
    void setError(std::string error) { error_ = std::move(error); }
    [[nodiscard]] std::string body() const { return body_; }
    void setBody(std::string body) { body_ = std::move(body); }

private:
    std::optional<long> status_;
    std::string error_;
    std::string body_;
};

}  // namespace httpmgr
