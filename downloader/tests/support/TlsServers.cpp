/*
 * Runs two HTTPS test servers on the shared test certificate and key. The file server's GET route
 * also answers HEAD and records each client port, so that it can count connections. The
 * DNS-over-HTTPS route passes the POST body to dnsAnswerTo and answers 400 when that returns
 * nothing. Each server gets its route before it is handed to the loopback runner, which gives
 * port() and url() their port.
 */
#include "TlsServers.h"

#include <httplib.h>

#include <cstdint>

#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TlsFiles.h"

namespace downloader_test {

namespace {

std::unique_ptr<httplib::SSLServer> makeServer() {
    return std::make_unique<httplib::SSLServer>(halvorin_test::TestCertificatePath().c_str(),
                                                halvorin_test::TestKeyPath().c_str());
}

}  // namespace

TlsFileServer::TlsFileServer(std::string content)
    : content_(std::move(content)), server_(makeServer()) {
    // HEAD requests come here too.
    server_->Get("/file.bin", [this](const httplib::Request& request,
                                     httplib::Response& response) {
        {
            // Every connection on loopback has a client port of its own.
            std::lock_guard<std::mutex> lock(mutex_);
            // In a set, many requests on one kept-alive connection add a single port, so
            // connections() counts connections rather than requests.
            clientPorts_.insert(request.remote_port);
        }
        response.set_content(content_, "application/octet-stream");
    });
    loopback_ = std::make_unique<halvorin_test::LoopbackServer>(*server_);
}

TlsFileServer::~TlsFileServer() = default;

bool TlsFileServer::isRunning() const { return server_->is_valid() && server_->is_running(); }

int TlsFileServer::port() const { return loopback_->port(); }

int TlsFileServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(clientPorts_.size());
}

std::string TlsFileServer::url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port()) + "/file.bin";
}

DohResolver::DohResolver() : server_(makeServer()) {
    server_->Post("/dns-query", [this](const httplib::Request& request,
                                       httplib::Response& response) {
        // Counted before parsing, so queries answered 400 count too.
        ++queries_;
        const std::string answer = dnsAnswerTo(request.body);
        if (answer.empty()) {
            response.status = 400;
            return;
        }
        response.set_content(answer, "application/dns-message");
    });
    loopback_ = std::make_unique<halvorin_test::LoopbackServer>(*server_);
}

DohResolver::~DohResolver() = default;

bool DohResolver::isRunning() const { return server_->is_valid() && server_->is_running(); }

std::string DohResolver::url() const { return loopback_->origin("https") + "/dns-query"; }

std::string dnsAnswerTo(const std::string& query) {
    constexpr size_t kHeaderSize = 12;
    // The 12-byte header, at least a one-byte empty name and four bytes of type and class make 17
    // bytes at least.
    if (query.size() < kHeaderSize + 5) {
        return {};
    }
    // The question: labels up to a zero length, then type and class.
    size_t end = kHeaderSize;
    // Each length byte skips itself and that many bytes. For "\x03abc\x00" from offset 12, end
    // goes 12 to 16, stops on the zero byte, and becomes 17 below.
    while (end < query.size() && query[end] != 0) {
        end += static_cast<unsigned char>(query[end]) + 1;
    }
    end += 1;
    if (end + 4 > query.size()) {
        return {};
    }
    // The two bytes after the name, big-endian; the class is not looked at.
    const int type = (static_cast<unsigned char>(query[end]) << 8) |
                     static_cast<unsigned char>(query[end + 1]);
    const bool isA = type == 1;

    std::string answer = query.substr(0, 2);      // the query's id
    answer += std::string("\x81\x80", 2);         // a response, recursion asked and offered
    answer += std::string("\x00\x01", 2);         // one question
    answer += isA ? std::string("\x00\x01", 2) : std::string("\x00\x00", 2);  // answers
    answer += std::string(4, '\0');               // no authority, no additional records
    // The question is copied verbatim (name, type and class), which is end+4-12 bytes.
    answer += query.substr(kHeaderSize, end + 4 - kHeaderSize);
    if (isA) {
        answer += std::string("\xc0\x0c", 2);           // the name of the question
        answer += std::string("\x00\x01\x00\x01", 4);   // A, IN
        answer += std::string("\x00\x00\x00\x3c", 4);   // 60 s
        answer += std::string("\x00\x04\x7f\x00\x00\x01", 6);  // 127.0.0.1
    }
    return answer;
}

}  // namespace downloader_test
