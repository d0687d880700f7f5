// HTTPS servers of the downloader tests (cpp-httplib with the committed test
// certificate, see tests/data/tls).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace downloader_test {

// The test CA, the server certificate and its key.
std::string testCaPath();
std::string testCertificatePath();
std::string testKeyPath();

// Serves content at "/file.bin" over HTTPS on 127.0.0.1 (HEAD, GET, byte
// ranges), on a free port. Not copyable.
class TlsFileServer {
public:
    explicit TlsFileServer(std::string content);
    ~TlsFileServer();
    TlsFileServer(const TlsFileServer&) = delete;
    TlsFileServer& operator=(const TlsFileServer&) = delete;

    bool isRunning() const;
    int port() const { return port_; }
    // "https://<host>:<port>/file.bin".
    std::string url(const std::string& host = "127.0.0.1") const;

private:
    std::string content_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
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
    int port_ = 0;
    std::atomic<int> queries_{0};
    std::thread thread_;
};

// The answer to a DNS query message (see DohResolver); empty for a message
// that is not a query.
std::string dnsAnswerTo(const std::string& query);

}  // namespace downloader_test
