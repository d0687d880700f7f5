/*
 * A minimal HTTP/1.1 server on a loopback port. One thread accepts connections, and each
 * connection gets its own worker thread. The worker reads request heads, records each parsed
 * request and hands it to the test's handler through a RawConnection that writes raw bytes. Only
 * heads are parsed; request bodies are never read. mutex_ guards stop_, openFds_, workers_ and
 * requests_, which the accept thread, the workers and the test share. The destructor sets stop_
 * and shuts down every open socket and the listening one to wake blocked calls, then joins the
 * accept thread before the workers.
 */
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace downloader_test {

namespace {

// Reading stops after 64 KiB without a blank line, and whatever arrived is parsed as it stands.
constexpr size_t kMaxHeadSize = 65536;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        // ASCII-only lowering that does not depend on the locale.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

std::string trim(const std::string& text) {
    // Strips spaces, tabs and CRs at both ends; an all-blank line becomes empty.
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Where the request head in text ends (after its blank line); npos while it
// has not ended. "GET / HTTP/1.1\r\n\r\nGET" => 18.
size_t headEnd(const std::string& text) {
    const size_t crlf = text.find("\r\n\r\n");
    const size_t lf = text.find("\n\n");
    // A bare-LF blank line ends a head too; when both kinds occur, the one that comes first wins.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf + 2 <= lf)) {
        return crlf + 4;
    }
    return lf == std::string::npos ? std::string::npos : lf + 2;
}

// "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" => {GET, /a, {host: x}}.
bool parseHead(const std::string& head, HttpRequest& request) {
    size_t lineEnd = head.find('\n');
    const std::string requestLine = trim(head.substr(0, lineEnd));
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    // The request line needs two spaces: method, target, version. The version is not kept.
    if (space1 == std::string::npos || space2 == std::string::npos) {
        return false;
    }
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t next = head.find('\n', lineEnd + 1);
        // Lines without a colon, the final blank one included, are skipped. Names are lowercased,
        // and a repeated header replaces the earlier value.
        const std::string line = trim(head.substr(lineEnd + 1, next - lineEnd - 1));
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
        lineEnd = next;
    }
    return true;
}

}  // namespace

std::string HttpRequest::header(const std::string& lowerCaseName) const {
    const auto it = headers.find(lowerCaseName);
    // An absent header reads as "", the same as an empty one; the Slice tests rely on this for "no
    // Range sent".
    return it == headers.end() ? std::string() : it->second;
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test run.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        // A partial send goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void RawConnection::stall() { server_.waitWhileStalled(fd_); }

bool RawConnection::waitUntil(std::chrono::steady_clock::time_point time) {
    return server_.waitUntil(time);
}

bool RawHttpServer::waitUntil(std::chrono::steady_clock::time_point time) {
    std::unique_lock<std::mutex> lock(mutex_);
    // True once the time is reached without a stop; false as soon as stop_ is set.
    return !stopping_.wait_until(lock, time, [this] { return stop_; });
}

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname reads back the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure no accept thread starts.
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Shutting the sockets down wakes workers blocked in recv or in the stall poll.
        for (int fd : openFds_) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    stopping_.notify_all();
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);
    }
    // Joined before workers_ is taken, so no worker can be added after the swap.
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        worker.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> RawHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void RawHttpServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool RawHttpServer::isStopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

void RawHttpServer::acceptLoop() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Retried on interruption or an aborted connection; any other error, such as the
            // shutdown of the listening socket, ends the loop.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock, so a connection accepted during the stop is closed rather than
        // served, and no worker is added after the destructor's swap.
        if (stop_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        ++connections_;
        // openFds_ lets the destructor shut this socket down; connections_ counts every accepted
        // connection.
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpServer::serve(int fd) {
    // Bytes read past the request head: the start of the next request.
    std::string received;
    char buffer[4096];
    for (bool keepOpen = true; keepOpen && !isStopping();) {
        // Reads until the head ends, the cap is reached, or the peer closes or fails.
        while (headEnd(received) == std::string::npos && received.size() < kMaxHeadSize) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<size_t>(n));
        }
        // Without a complete head, everything received is taken. An empty or partial request line
        // then fails to parse, which ends the connection.
        const size_t end = std::min(headEnd(received), received.size());
        const std::string head = received.substr(0, end);
        // Bytes past the head stay for the next request on this connection.
        received.erase(0, end);
        HttpRequest request;
        if (!parseHead(head, request)) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the handler runs, so the test sees it even while the handler stalls.
            requests_.push_back(request);
        }
        RawConnection connection(fd, *this);
        handler_(request, connection);
        // The handler decides whether the connection serves another request.
        keepOpen = connection.isKeptOpen();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Removed under the lock before close, so the destructor's shutdown loop never reaches this
    // descriptor after it is closed.
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void RawHttpServer::waitWhileStalled(int fd) {
    // Wakes when the server stops (shutdown makes the socket readable) or the
    // peer closes the connection.
    while (!isStopping()) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
            continue;
        }
        char byte = 0;
        // Peeking returns 0 when the peer closed or the socket was shut down, and an error
        // otherwise; either ends the wait.
        if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
            return;
        }
        // A pipelined byte: not expected here; keep waiting.
        ::recv(fd, &byte, 1, 0);
    }
}

std::string responseHead(int status, const std::vector<std::string>& headers, bool bareLf) {
    // Codes outside this list get "Status" as their reason phrase.
    const char* reason = "Status";
    switch (status) {
        case 200:
            reason = "OK";
            break;
        case 206:
            reason = "Partial Content";
            break;
        case 302:
            reason = "Found";
            break;
        case 404:
            reason = "Not Found";
            break;
        case 405:
            reason = "Method Not Allowed";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        default:
            break;
    }
    // bareLf ends every line with LF alone instead of CRLF.
    const char* end = bareLf ? "\n" : "\r\n";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + end;
    for (const auto& line : headers) {
        head += line + end;
    }
    // The last line end makes the blank line: (200, {"A: b"}, false) gives "HTTP/1.1 200 OK\r\nA:
    // b\r\n\r\n".
    return head + end;
}

}  // namespace downloader_test
