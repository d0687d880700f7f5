// A cpp-httplib server (plain or TLS) on a free loopback port, served on a
// thread of its own for the life of the object.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "halvorin_test/Wait.h"

namespace dovcore_test {

// The committed test CA and server certificate (valid 2000 to 2125).
inline std::string TlsDataPath(const std::string& name) {
    return std::string(HALVORIN_SOURCE_DIR) + "/downloader/tests/data/tls/" + name;
}

class LoopbackServer {
public:
    // Plain HTTP, or HTTPS with the test certificate.
    explicit LoopbackServer(bool tls = false)
        : server_(tls ? std::unique_ptr<httplib::Server>(std::make_unique<httplib::SSLServer>(
                            TlsDataPath("server.pem").c_str(), TlsDataPath("server.key").c_str()))
                      : std::make_unique<httplib::Server>()),
          scheme_(tls ? "https" : "http") {}
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Add the handlers first, then start.
    httplib::Server& server() { return *server_; }

    bool start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            return false;
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        return halvorin_test::WaitFor([this] { return server_->is_running(); });
    }
    void stop() {
        server_->stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https).
    std::string origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace dovcore_test
