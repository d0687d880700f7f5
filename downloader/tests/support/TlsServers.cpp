#include "TlsServers.h"

#include <httplib.h>

#include <cstdint>

#include "halvorin_test/Wait.h"

namespace downloader_test {

namespace {

std::string dataPath(const std::string& name) {
    return std::string(HALVORIN_DOWNLOADER_TEST_DATA_DIR) + "/tls/" + name;
}

// Binds a free port on 127.0.0.1 and serves on a thread of its own.
int startServer(httplib::SSLServer& server, std::thread& thread) {
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port > 0) {
        thread = std::thread([&server] { server.listen_after_bind(); });
        halvorin_test::WaitFor([&server] { return server.is_running(); });
    }
    return port;
}

void stopServer(httplib::SSLServer& server, std::thread& thread) {
    server.stop();
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace

std::string testCaPath() { return dataPath("ca.pem"); }
std::string testCertificatePath() { return dataPath("server.pem"); }
std::string testKeyPath() { return dataPath("server.key"); }

TlsFileServer::TlsFileServer(std::string content)
    : content_(std::move(content)),
      server_(std::make_unique<httplib::SSLServer>(testCertificatePath().c_str(),
                                                   testKeyPath().c_str())) {
    server_->Get("/file.bin", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(content_, "application/octet-stream");
    });
    port_ = startServer(*server_, thread_);
}

TlsFileServer::~TlsFileServer() { stopServer(*server_, thread_); }

bool TlsFileServer::isRunning() const { return server_->is_valid() && server_->is_running(); }

std::string TlsFileServer::url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port_) + "/file.bin";
}

DohResolver::DohResolver()
    : server_(std::make_unique<httplib::SSLServer>(testCertificatePath().c_str(),
                                                   testKeyPath().c_str())) {
    server_->Post("/dns-query", [this](const httplib::Request& request,
                                       httplib::Response& response) {
        ++queries_;
        const std::string answer = dnsAnswerTo(request.body);
        if (answer.empty()) {
            response.status = 400;
            return;
        }
        response.set_content(answer, "application/dns-message");
    });
    port_ = startServer(*server_, thread_);
}

DohResolver::~DohResolver() { stopServer(*server_, thread_); }

bool DohResolver::isRunning() const { return server_->is_valid() && server_->is_running(); }

std::string DohResolver::url() const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/dns-query";
}

std::string dnsAnswerTo(const std::string& query) {
    constexpr size_t kHeaderSize = 12;
    if (query.size() < kHeaderSize + 5) {
        return {};
    }
    // The question: labels up to a zero length, then type and class.
    size_t end = kHeaderSize;
    while (end < query.size() && query[end] != 0) {
        end += static_cast<unsigned char>(query[end]) + 1;
    }
    end += 1;
    if (end + 4 > query.size()) {
        return {};
    }
    const int type = (static_cast<unsigned char>(query[end]) << 8) |
                     static_cast<unsigned char>(query[end + 1]);
    const bool isA = type == 1;

    std::string answer = query.substr(0, 2);      // the query's id
    answer += std::string("\x81\x80", 2);         // a response, recursion asked and offered
    answer += std::string("\x00\x01", 2);         // one question
    answer += isA ? std::string("\x00\x01", 2) : std::string("\x00\x00", 2);  // answers
    answer += std::string(4, '\0');               // no authority, no additional records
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
