/*
 * Stands up an HTTP or HTTPS server on a loopback port that imitates a log service's batch-write
 * endpoint, answering each POST to /logstores/<name>/records with a scripted or default outcome.
 * The route handler reads headers and the JSON body into a LogServiceRequest, then answerFor picks
 * the answer under mutex_, records the request and wakes waiters on arrived_. Tests set answers
 * with script, setDefaultAnswer and requireCredentials, then read results back through requests,
 * accepted and acceptedLogs, or block on the two wait methods. A HOLD answer parks its handler
 * thread on ending_ until the destructor sets isEnding_, which it does before loopback_ is reset.
 */
#include "halvorin_test/FakeLogService.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TlsFiles.h"

namespace halvorin_test {

namespace {

// Reads the batch members of a request body; false when it lacks the shape.
bool ReadBatch(const std::string& body, LogServiceRequest& request) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which is not an
    // object, so invalid text takes the false branch without throwing.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    // A missing key or a wrong type throws from at or get, and the catch turns that into a
    // malformed batch. Each log's contents must be an array of two-element arrays, e.g.
    // [["level","info"]] becomes one ("level","info") pair.
    try {
        request.project = json.at("project").get<std::string>();
        request.topic = json.at("topic").get<std::string>();
        request.source = json.at("source").get<std::string>();
        request.tags = json.at("tags").get<std::map<std::string, std::string>>();
        for (const nlohmann::json& entry : json.at("logs")) {
            LogServiceRequest::Log log;
            log.time = entry.at("time").get<int64_t>();
            for (const nlohmann::json& pair : entry.at("contents")) {
                log.contents.emplace_back(pair.at(0).get<std::string>(),
                                          pair.at(1).get<std::string>());
            }
            request.logs.push_back(std::move(log));
        }
    } catch (const nlohmann::json::exception&) {
        // Logs parsed before the failure are discarded, so a malformed request carries an empty
        // log list.
        request.logs.clear();
        return false;
    }
    return true;
}

}  // namespace

FakeLogService::FakeLogService(Scheme scheme) {
    if (scheme == Scheme::HTTPS) {
        server_ = std::make_unique<httplib::SSLServer>(TestCertificatePath().c_str(),
                                                       TestKeyPath().c_str());
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    // The capture group takes the logstore name as one path segment without slashes, and
    // matches[1] below reads it. The handler runs on server threads, so shared state is reached
    // only through answerFor or under mutex_.
    server_->Post(R"(/logstores/([^/]+)/records)", [this](const httplib::Request& httpRequest,
                                                          httplib::Response& response) {
        LogServiceRequest request;
        request.arrivedAt = std::chrono::steady_clock::now();
        request.target = httpRequest.target;
        request.logstore = httpRequest.matches[1];
        request.accessKeyId = httpRequest.get_header_value("X-Log-Access-Key-Id");
        const std::string authorization = httpRequest.get_header_value("Authorization");
        // Only an Authorization value starting with "Bearer " yields a token, which is everything
        // after those 7 characters; any other form leaves securityToken empty.
        if (authorization.rfind("Bearer ", 0) == 0) {
            request.securityToken = authorization.substr(7);
        }
        request.contentEncoding = httpRequest.get_header_value("Content-Encoding");
        request.rawSize = httpRequest.get_header_value("X-Log-Body-Raw-Size");
        request.isWellFormed = ReadBatch(httpRequest.body, request);
        // answerFor records the request before the response is written, so a waiter can wake
        // before the client has its answer.
        const Reply reply = answerFor(request);
        if (reply.isHeld) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Blocks this server thread until the destructor sets isEnding_; only then is the 503
            // set.
            ending_.wait(lock, [this] { return isEnding_; });
            response.status = 503;
            return;
        }
        // Status 0 without isHeld is the DROP answer.
        if (reply.status == 0) {
            // Headers go out, then the body provider gives up: the
            // connection closes without the answer.
            response.set_content_provider(64, "text/plain",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.status = reply.status;
        response.set_header("X-Log-Request-Id", request.requestId);
        response.set_content(reply.body, "text/plain");
    });
    // Created last, so the route is registered before the server binds and can take requests.
    loopback_ = std::make_unique<LoopbackServer>(*server_);
}

// Held handlers are released before loopback_ is reset, because resetting it stops the server and
// joins its listening thread.
FakeLogService::~FakeLogService() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isEnding_ = true;
    }
    ending_.notify_all();
    loopback_.reset();
}

// Requires both a bound port and a running accept loop.
bool FakeLogService::isRunning() const {
    return loopback_->port() > 0 && server_->is_valid() && server_->is_running();
}

std::string FakeLogService::endpoint() const { return loopback_->origin(scheme_); }

// Appends times copies; queued answers are used first, in order, one per request, ahead of the
// credential check and the default.
void FakeLogService::script(Answer answer, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.insert(script_.end(), static_cast<size_t>(times), answer);
}

void FakeLogService::setDefaultAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultAnswer_ = answer;
}

void FakeLogService::requireCredentials(std::string accessKeyId, std::string securityToken) {
    std::lock_guard<std::mutex> lock(mutex_);
    checksCredentials_ = true;
    accessKeyId_ = std::move(accessKeyId);
    securityToken_ = std::move(securityToken);
}

// Ids follow arrival order: the first request is request-1 because requests_ is still empty at
// that point.
FakeLogService::Reply FakeLogService::answerFor(LogServiceRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    request.requestId = "request-" + std::to_string(requests_.size() + 1);
    Answer answer = defaultAnswer_;
    // A scripted answer overrides required credentials; credentials are checked only when the
    // script is empty.
    if (!script_.empty()) {
        answer = script_.front();
        script_.pop_front();
    } else if (checksCredentials_ &&
               (request.accessKeyId != accessKeyId_ || request.securityToken != securityToken_)) {
        answer = Answer::UNAUTHORIZED;
    }
    // Only ACCEPT is downgraded for a bad body, so scripted error answers go out whatever the body
    // holds.
    if (answer == Answer::ACCEPT && !request.isWellFormed) {
        answer = Answer::BAD_REQUEST;
    }
    Reply reply;
    switch (answer) {
        case Answer::ACCEPT:
            reply = {200, "{}"};
            // Counts log entries, not requests; waitForAcceptedLogs waits on this total.
            acceptedLogCount_ += request.logs.size();
            break;
        case Answer::UNAUTHORIZED:
            reply = {401, "the credentials are not valid"};
            break;
        case Answer::FORBIDDEN:
            reply = {403, "the logstore does not take writes now"};
            break;
        case Answer::NOT_FOUND:
            reply = {404, "no such logstore"};
            break;
        case Answer::BAD_REQUEST:
            reply = {400, "the batch is malformed"};
            break;
        case Answer::SERVER_ERROR:
            reply = {500, "the service is unwell"};
            break;
        case Answer::DROP:
            reply = {0, {}};
            break;
        case Answer::HOLD:
            reply = {0, {}, true};
            break;
    }
    // DROP and HOLD are stored with status 0, so accepted() leaves them out.
    request.status = reply.status;
    requests_.push_back(request);
    arrived_.notify_all();
    return reply;
}

std::vector<LogServiceRequest> FakeLogService::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Filters a copied snapshot, so the lock is not held while filtering.
std::vector<LogServiceRequest> FakeLogService::accepted() const {
    std::vector<LogServiceRequest> result;
    for (LogServiceRequest& request : requests()) {
        if (request.status == 200) {
            result.push_back(std::move(request));
        }
    }
    return result;
}

std::vector<LogServiceRequest::Log> FakeLogService::acceptedLogs() const {
    std::vector<LogServiceRequest::Log> logs;
    for (const LogServiceRequest& request : accepted()) {
        logs.insert(logs.end(), request.logs.begin(), request.logs.end());
    }
    return logs;
}

// Counts every recorded request, including rejected, dropped and held ones; returns false if count
// is not reached within timeout.
bool FakeLogService::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool FakeLogService::waitForAcceptedLogs(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return acceptedLogCount_ >= count; });
}

}  // namespace halvorin_test
