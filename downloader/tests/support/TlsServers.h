// HTTPS servers of the downloader tests: cpp-httplib with the test
// certificate (halvorin_test/TlsFiles.h), served by halvorin_test::LoopbackServer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class SSLServer;
}

namespace halvorin_test {
class LoopbackServer;
}

namespace downloader_test {

// Serves content at "/file.bin" over HTTPS on 127.0.0.1 (HEAD, GET, byte
// ranges), on a free port. Not copyable.
class TlsFileServer {
public:
    explicit TlsFileServer(std::string content);
    ~TlsFileServer();
    TlsFileServer(const TlsFileServer&) = delete;
    TlsFileServer& operator=(const TlsFileServer&) = delete;

    bool isRunning() const;
    int port() const;
    // "https://<host>:<port>/file.bin".
    std::string url(const std::string& host = "127.0.0.1") const;
    // The connections that requests came on so far (each one TLS handshake).
    int connections() const;

private:
    std::string content_;
    mutable std::mutex mutex_;
    std::set<int> clientPorts_;  // guarded by mutex_
    std::unique_ptr<httplib::SSLServer> server_;
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

// A DNS-over-HTTPS resolver (RFC 8484, POST) that answers every A question
// with 127.0.0.1 and every other question with no record. Not copyable.
class DohResolver {
public:
    DohResolver();
    ~DohResolver();
    DohResolver(const DohResolver&) = delete;
    DohResolver& operator=(const DohResolver&) = delete;

    bool isRunning() const;
    // "https://127.0.0.1:<port>/dns-query".
    std::string url() const;
    int queries() const { return queries_.load(); }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::atomic<int> queries_{0};
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

// The answer to a DNS query message (see DohResolver); empty for a message
// that is not a query.
std::string dnsAnswerTo(const std::string& query);

}  // namespace downloader_test
