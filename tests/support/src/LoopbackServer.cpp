#include "halvorin_test/LoopbackServer.h"

#include <httplib.h>

#include <chrono>

#include "halvorin_test/Wait.h"

namespace halvorin_test {

LoopbackServer::LoopbackServer(httplib::Server& server) : server_(server) {
    const int port = server_.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    port_ = port;
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        ended_ = true;
    });
    // httplib's stop does nothing before the accept loop runs, which would
    // then serve for ever: the loop must be running before anyone can stop it.
    WaitFor([this] { return server_.is_running() || ended_; }, std::chrono::seconds(60));
}

LoopbackServer::~LoopbackServer() {
    if (!thread_.joinable()) {
        return;
    }
    WaitFor([this] { return server_.is_running() || ended_; }, std::chrono::seconds(60));
    server_.stop();
    thread_.join();
}

std::string LoopbackServer::origin(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace halvorin_test
