#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace halvorin_test {

// Serves a cpp-httplib server (plain or TLS) on a free port of 127.0.0.1 from
// a thread of its own, from construction until destruction. Register the
// handlers before; whatever they use, and the server itself, must outlive
// this object, whose destructor stops the server and waits for the handlers
// that still run. Not copyable.
class LoopbackServer {
public:
    explicit LoopbackServer(httplib::Server& server);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // 0 when no port could be bound (nothing is served then).
    int port() const { return port_; }
    // "http://127.0.0.1:<port>", or with the scheme given ("https").
    std::string origin(const std::string& scheme = "http") const;

private:
    httplib::Server& server_;
    int port_ = 0;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace halvorin_test
