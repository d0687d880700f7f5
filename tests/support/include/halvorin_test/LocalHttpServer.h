#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace halvorin_test {

// A cpp-httplib server on a free port of 127.0.0.1, serving on a thread of its
// own from construction until destruction: plain HTTP, or HTTPS when given an
// httplib::SSLServer. Add handlers through server() before the first request;
// they run on the server's threads. Not copyable.
class LocalHttpServer {
public:
    // A plain HTTP server.
    LocalHttpServer();
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server);
    // Stops the server and waits for its thread.
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *server_; }
    // False when no port could be bound or the server did not start.
    bool isRunning() const;
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://..." for a TLS server).
    std::string origin() const;
    std::string url(const std::string& path) const { return origin() + path; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace halvorin_test
