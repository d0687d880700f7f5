/*
 * Runs an httplib server, plain or TLS, on an ephemeral loopback port in a background thread for
 * the lifetime of the object. The scheme is chosen by whether the given server is an SSLServer.
 * Construction binds and waits for the accept loop to start; destruction waits for it again, then
 * stops the server and joins the thread.
 */
#include "halvorin_test/LocalHttpServer.h"

#include <httplib.h>

#include "halvorin_test/Wait.h"

namespace halvorin_test {

LocalHttpServer::LocalHttpServer() : LocalHttpServer(std::make_unique<httplib::Server>()) {}

LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server)
    : server_(std::move(server)),
      scheme_(dynamic_cast<httplib::SSLServer*>(server_.get()) ? "https" : "http") {
    // port_ is -1 for a server that is not valid. On any failure no thread starts, so the
    // destructor skips stopping and joining.
    port_ = server_->is_valid() ? server_->bind_to_any_port("127.0.0.1") : -1;
    if (port_ <= 0) {
        return;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop has started would go unnoticed and leave
    // the thread serving for ever.
    WaitFor([this] { return server_->is_running(); });
}

LocalHttpServer::~LocalHttpServer() {
    if (thread_.joinable()) {
        WaitFor([this] { return server_->is_running(); });
        server_->stop();
        thread_.join();
    }
}

bool LocalHttpServer::isRunning() const { return port_ > 0 && server_->is_running(); }

std::string LocalHttpServer::origin() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace halvorin_test
