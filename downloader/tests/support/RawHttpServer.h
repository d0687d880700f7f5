// An HTTP/1.1 server on a raw socket whose every answer a test writes byte by
// byte, so that it can misbehave (drop, stall, bare-LF headers, wrong ranges).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace downloader_test {

// One request as the server read it.
struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case

    // The header's value, or "" when it was not sent.
    std::string header(const std::string& lowerCaseName) const;
};

class RawHttpServer;

// The connection of one request; the handler writes the answer through it.
class RawConnection {
public:
    RawConnection(int fd, RawHttpServer& server) : fd_(fd), server_(server) {}

    // False once the peer is gone.
    bool send(std::string_view bytes);
    // Keeps the connection open and silent until the server stops or the
    // peer closes it.
    void stall();
    // Waits until the time; false when the server stops first.
    bool waitUntil(std::chrono::steady_clock::time_point time);
    // The answer is complete: once the handler returns, the server reads the
    // next request on this connection instead of closing it.
    void keepOpen() { keepOpen_ = true; }
    bool isKeptOpen() const { return keepOpen_; }

private:
    int fd_;
    RawHttpServer& server_;
    bool keepOpen_ = false;
};

// Listens on 127.0.0.1 on a free port and serves each connection on a thread
// of its own: it reads one request head, records it, calls the handler and
// closes the connection, unless the handler kept it open for the next
// request. The destructor stops everything, stalled connections included. Not
// copyable.
class RawHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, RawConnection&)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;
    // Every request so far, in arrival order.
    std::vector<HttpRequest> requests() const;
    void clearRequests();
    // The connections accepted so far.
    int connections() const { return connections_.load(); }

private:
    friend class RawConnection;

    void acceptLoop();
    void serve(int fd);
    bool isStopping() const;
    void waitWhileStalled(int fd);
    bool waitUntil(std::chrono::steady_clock::time_point time);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;  // guarded by mutex_
    std::vector<int> openFds_;  // guarded by mutex_
    std::vector<HttpRequest> requests_;  // guarded by mutex_
    std::vector<std::thread> workers_;  // guarded by mutex_
    std::thread acceptThread_;
    std::atomic<int> connections_{0};
};

// "HTTP/1.1 <status> <reason>\r\n" + each header line + "\r\n" (or only "\n"
// with bareLf), ready for the body.
std::string responseHead(int status, const std::vector<std::string>& headers,
                         bool bareLf = false);

}  // namespace downloader_test
