// The REST client beneath PULIB::HttpGet: one HTTP(S) connection per object,
// on libcurl's easy interface.
//
// - TLS peers and host names are always verified, against the machine's
//   certificate store: the system's authorities and those of the file that
//   the machine setting "ca_file" names (tlstrust).
// - Redirects are followed, at most kMaxRedirects of them, and only to http
//   and https URLs; only http and https URLs are fetched at all.
// - An answer body larger than kMaxBodyBytes fails the request (kCodeFailed).
// - A Connection belongs to one thread at a time; distinct connections may be
//   used on distinct threads at once.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace restclient {

// Response::code when no HTTP answer arrived.
constexpr int kCodeFailed = -1;    // the connection, TLS or the transfer failed
constexpr int kCodeTimedOut = -2;  // the time-out passed first

constexpr int kMaxRedirects = 5;
// The largest answer body taken; a larger one makes the request fail.
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;

// Header names compare without regard to ASCII case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderFields = std::map<std::string, std::string, CaseInsensitiveLess>;

struct Response {
    int code = kCodeFailed;  // the HTTP status, or a failure code above
    std::string body;
    HeaderFields headers;  // of the final answer; repeated fields joined by ", "
    std::string error;     // what failed, when code is a failure code
};

class Connection {
public:
    // Every request names baseUrl followed by its own url.
    explicit Connection(std::string baseUrl);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The longest a request may take, in seconds; 0 (the default) sets no limit.
    void setTimeout(int seconds);

    // Blocks until the answer is complete, the time-out passes or it fails.
    [[nodiscard]] Response get(const std::string& url);

private:
    std::string baseUrl_;
    int timeoutSeconds_ = 0;
};

}  // namespace restclient
