// A log service for tests: a cpp-httplib server on a free loopback port, over
// HTTP or HTTPS (the test certificate of TlsFiles.h), that takes
// batches in the log-service producer's request format (log_producer.h) and
// records every request. Answers can be scripted: accept, 401, 403, 404, 400,
// 500, a dropped connection, or none at all (the request is held).
//
// Thread-safe: the server answers on its own threads while a test scripts it
// and reads what arrived. Not copyable; the server stops with the object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace halvorin_test {

class LoopbackServer;

// One request as the service saw it.
struct LogServiceRequest {
    struct Log {
        int64_t time = 0;
        std::vector<std::pair<std::string, std::string>> contents;
    };

    int status = 0;  // the answer; 0 for a dropped connection or a held request
    std::chrono::steady_clock::time_point arrivedAt;  // when the whole request was read
    std::string target;         // the request target as sent, e.g. "/logstores/a/records"
    std::string logstore;       // from the target, decoded
    std::string accessKeyId;    // "X-Log-Access-Key-Id"
    std::string securityToken;  // from "Authorization: Bearer <token>"
    std::string contentEncoding;
    std::string rawSize;        // "X-Log-Body-Raw-Size"
    std::string requestId;      // given in "X-Log-Request-Id"
    bool isWellFormed = false;  // the body had the batch's shape; the members below are set
    std::string project;
    std::string topic;
    std::string source;
    std::map<std::string, std::string> tags;
    std::vector<Log> logs;
};

class FakeLogService {
public:
    enum class Scheme { HTTP, HTTPS };
    enum class Answer {
        ACCEPT,        // 200
        UNAUTHORIZED,  // 401
        FORBIDDEN,     // 403
        NOT_FOUND,     // 404
        BAD_REQUEST,   // 400
        SERVER_ERROR,  // 500
        DROP,          // headers of a 200, then the connection closes
        HOLD,          // no answer until the service ends; the connection stays open
    };

    explicit FakeLogService(Scheme scheme = Scheme::HTTP);
    ~FakeLogService();
    FakeLogService(const FakeLogService&) = delete;
    FakeLogService& operator=(const FakeLogService&) = delete;

    bool isRunning() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string endpoint() const;

    // The next `times` requests get `answer`, after those already scripted.
    void script(Answer answer, int times = 1);
    // The answer once the script is used up; ACCEPT at first.
    void setDefaultAnswer(Answer answer);
    // Without a scripted answer, requests with other credentials get 401.
    void requireCredentials(std::string accessKeyId, std::string securityToken);

    std::vector<LogServiceRequest> requests() const;
    // The requests answered with 200, oldest first.
    std::vector<LogServiceRequest> accepted() const;
    // The logs of the accepted requests, oldest first.
    std::vector<LogServiceRequest::Log> acceptedLogs() const;

    // Wait until as many requests, or accepted logs, arrived; false at the deadline.
    bool waitForRequests(size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    bool waitForAcceptedLogs(size_t count,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

private:
    struct Reply {
        int status = 0;
        std::string body;
        bool isHeld = false;
    };
    Reply answerFor(LogServiceRequest& request);

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<Answer> script_;
    Answer defaultAnswer_ = Answer::ACCEPT;
    bool checksCredentials_ = false;
    std::string accessKeyId_;
    std::string securityToken_;
    std::vector<LogServiceRequest> requests_;
    size_t acceptedLogCount_ = 0;
    std::condition_variable ending_;  // wakes the held requests
    bool isEnding_ = false;

    // Last, so that it stops serving before anything its handler uses goes.
    std::unique_ptr<LoopbackServer> loopback_;
};

}  // namespace halvorin_test
