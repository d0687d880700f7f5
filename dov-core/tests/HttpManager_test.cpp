/*
 * Checks how HttpManager, driving HttpClientCurl, turns HTTP statuses, transport failures, answer
 * size limits, deadlines, TLS checks, interceptors and form posts into a DataWrapper's code, msg
 * and data, and that the log never shows secrets. The fixture captures log lines, builds a manager
 * with a curl client and points the "ca_file" machine setting at the test authority. Each test
 * builds an httplib server and wraps it in a LoopbackServer for its port and origin. It then calls
 * either manager_->request(origin, path, body, fill, parse) or makeRequest followed by
 * runSyncWrapper.
 */
#include "httpmanager/core/HttpManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "filelog/Leaf.h"
#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TlsFiles.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpInterceptor.h"
#include "httpmanager/core/HttpResponse.h"
#include "standin/machine.h"
#include "timber_test/LogCapture.h"

namespace {

using httpmgr::DataWrapper;
using httpmgr::HttpManager;
using httpmgr::HttpRequest;

// Counts its calls; refuses or asks for repetitions as told.
class CountingInterceptor : public httpmgr::HttpInterceptor {
public:
    // Records every stage in call order, so a test can compare the exact sequence it was notified
    // of.
    void notify(std::shared_ptr<HttpRequest>, int stage) override { stages.push_back(stage); }
    // Returning false makes the manager refuse the attempt before anything is sent; the refusal
    // test sees kCodeLimited and an empty requests_.
    bool allow(std::shared_ptr<HttpRequest>) override { return allowAttempts; }
    bool shouldRetry(std::shared_ptr<HttpRequest>,
                     std::shared_ptr<httpmgr::HttpResponse>) override {
        // Post-decrement: with retries = 2 this answers true, true, then false, so one request is
        // sent three times in all, which matches fills == 3 and three recorded requests.
        return retries-- > 0;
    }

    bool allowAttempts = true;
    int retries = 0;
    std::vector<int> stages;
};

// Each test gets a fresh manager and client; TearDown removes every planted log tree so captures
// do not leak into the next test.
class HttpManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture keeps the lines that tests later query with hasLine, mentions and
        // countLines.
        log_ = timber_test::LogCapture::plantAlone();
        manager_ = std::make_shared<HttpManager>();
        client_ = std::make_shared<httpmgr::HttpClientCurl>();
        // Set on each SetUp, so every test starts with the test authority trusted, even after one
        // clears the setting.
        standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
        // The manager sends through client_; tests keep their own pointer to call setDeadline on
        // the client directly.
        manager_->setClient(client_);
    }
    void TearDown() override { timber::Forest::instance().uprootAll(); }

    // Answers "/s/<status>" with that status and the body given in the
    // query's "body", and records every request. "/size/<n>" and
    // "/chunked/<n>" answer n bytes, blanks and then "{}", with and without a
    // Content-Length.
    void addStatusHandler(httplib::Server& server) {
        // The lock is needed because the handler runs on the server's thread while the test thread
        // owns requests_.
        server.Post(R"(/s/(\d+))",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        {
                            std::lock_guard<std::mutex> lock(mutex_);
                            requests_.push_back(request);
                        }
                        // matches[1] is the digits captured by the route pattern, so "/s/500"
                        // answers with status 500.
                        response.status = std::stoi(request.matches[1]);
                        // get_param_value returns an empty string when "body" is absent, so
                        // "/s/204" answers with an empty body.
                        response.set_content(request.get_param_value("body"), "application/json");
                    });
        server.Post(
            R"(/size/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                // n - 2 blanks plus "{}" makes exactly n bytes, e.g. n = 10 gives 8 blanks and
                // "{}"; n must be at least 2. set_content sends a Content-Length, so the client
                // knows the size before reading.
                response.set_content(std::string(std::stoul(request.matches[1]) - 2, ' ') + "{}",
                                     "application/json");
            });
        server.Post(
            R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                // Held by a shared_ptr so the provider lambda, called after the handler returns,
                // keeps the body alive.
                const auto body = std::make_shared<std::string>(
                    std::string(std::stoul(request.matches[1]) - 2, ' ') + "{}");
                // A chunked provider sends no Content-Length, so the client can only find the size
                // out as bytes arrive.
                response.set_chunked_content_provider(
                    "application/json", [body](size_t offset, httplib::DataSink& sink) {
                        // At most 64 KiB per call: a 150000-byte body goes out as 65536, 65536 and
                        // 18928 bytes at offsets 0, 65536 and 131072.
                        const size_t piece = std::min<size_t>(64 * 1024, body->size() - offset);
                        sink.write(body->data() + offset, piece);
                        // done() is called only after the last byte; returning true keeps the
                        // provider running until then.
                        if (offset + piece == body->size()) {
                            sink.done();
                        }
                        return true;
                    });
            });
    }

    std::shared_ptr<timber_test::LogCapture> log_;
    std::shared_ptr<HttpManager> manager_;
    std::shared_ptr<httpmgr::HttpClientCurl> client_;
    std::mutex mutex_;
    // Filled by the "/s/" handler under mutex_; read by tests after request has returned.
    std::vector<httplib::Request> requests_;
};

// Per the rows, GET appends a non-empty body as a query after "?", POST keeps the bare URL, a form
// uses the form URL with an empty method name, and an unknown method (9) gives empty strings;
// identity always equals fullUrl.
TEST(HttpRequestTest, FullUrlAndMethodName) {
    struct Row {
        const char* name;
        int method;
        std::string body;
        std::string fullUrl;
        std::string methodName;
    };
    const Row rows[] = {
        {"GET without body", httpmgr::kMethodGet, "", "http://h/p", "GET"},
        {"GET with body", httpmgr::kMethodGet, "a=1", "http://h/p?a=1", "GET"},
        {"POST", httpmgr::kMethodPost, "{\"a\":1}", "http://h/p", "POST"},
        {"form", httpmgr::kMethodForm, "x", "http://form/url", ""},
        {"other", 9, "x", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Arguments are method, host, path and body; the form URL is set on every row, but only
        // the form row shows it.
        HttpRequest request(row.method, "http://h", "/p", row.body);
        request.setFormUrl("http://form/url");
        EXPECT_EQ(request.fullUrl(), row.fullUrl);
        EXPECT_EQ(request.identity(), row.fullUrl);
        EXPECT_EQ(request.methodName(), row.methodName);
    }
}

// Per the rows, only 200 and 204 give code 0, while any other status, even 201, gives
// kCodeHttpError with msg "<status>#http error". A non-JSON body still succeeds, with null data.
TEST_F(HttpManagerTest, StatusesBecomeCodes) {
    httplib::Server http;
    addStatusHandler(http);
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    struct Row {
        const char* name;
        std::string path;
        int code;
        std::string msg;
        nlohmann::json data;
    };
    // An answer of exactly kMaxAnswerBytes must pass, and one of a single byte more must fail.
    const std::string limit = std::to_string(httpmgr::HttpClientCurl::kMaxAnswerBytes);
    const std::string beyond = std::to_string(httpmgr::HttpClientCurl::kMaxAnswerBytes + 1);
    // An oversize answer with a Content-Length fails up front with curl 63; a chunked one fails
    // during the write with curl 23. Both get kCodeNetworkError and "<curl code>#<curl text>".
    const Row rows[] = {
        {"JSON answer", "/s/200?body=%7B%22a%22%3A1%7D", 0, "ok", {{"a", 1}}},
        {"answer that is not JSON", "/s/200?body=not%20json", 0, "ok", nullptr},
        {"no content", "/s/204", 0, "ok", nullptr},
        {"created", "/s/201", httpmgr::kCodeHttpError, "201#http error", nullptr},
        {"server error", "/s/500?body=oops", httpmgr::kCodeHttpError, "500#http error", nullptr},
        {"answer as large as allowed", "/size/" + limit, 0, "ok", nlohmann::json::object()},
        {"announced answer too large", "/size/" + beyond, httpmgr::kCodeNetworkError,
         "63#Maximum file size exceeded", nullptr},
        {"chunked answer as large as allowed", "/chunked/" + limit, 0, "ok",
         nlohmann::json::object()},
        {"chunked answer too large", "/chunked/" + beyond, httpmgr::kCodeNetworkError,
         "23#Failed writing received data to disk/application", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With no parse function the manager fills data from the body as JSON itself; the fill
        // function is empty too.
        const DataWrapper result = manager_->request(server.origin(), row.path, "{}", {}, {});
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(result.msg, row.msg);
        EXPECT_EQ(result.data, row.data);
    }
}

TEST_F(HttpManagerTest, PostCarriesBodyAndSortedHeaders) {
    httplib::Server http;
    addStatusHandler(http);
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    int fills = 0;
    const DataWrapper result =
        manager_->request(server.origin(), "/s/200", R"({"key":"secret-key","lang":"en"})",
                          [&fills](std::shared_ptr<HttpRequest> request) {
                              ++fills;
                              request->headers["X-B"] = "first";
                              request->headers["X-B"] = "last";
                              request->headers["X-A"] = "a";
                              request->headers["Content-Type"] = "application/json; charset=utf-8";
                          },
                          {});
    ASSERT_EQ(result.code, 0) << result.msg;
    EXPECT_EQ(fills, 1);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].body, R"({"key":"secret-key","lang":"en"})");
    EXPECT_EQ(requests_[0].get_header_value("X-B"), "last");
    EXPECT_EQ(requests_[0].target, "/s/200");

    const std::string url = server.origin() + "/s/200";
    // The Info line shows method, URL and body with the "key" member's value replaced by "***".
    EXPECT_TRUE(
        log_->hasLine(timber::Info, "1#POST req => " + url + R"(, {"key":"***","lang":"en"})"));
    EXPECT_TRUE(
        log_->hasLine(timber::Debug, "1#POST req => " + url +
                                         ", conn_timeout=8, oper_timeout=16, retry_count=3, "
                                         "contenttype=application/json; charset=utf-8"));
    EXPECT_TRUE(log_->hasLine(timber::Verbose, "curl header info X-A:a"));
    // mentions searches every captured line, so the key's value must be masked at every level.
    EXPECT_FALSE(log_->mentions("secret-key"));
}

// A custom parse function gets the raw status and body, and its DataWrapper is returned unchanged:
// code 42 and "204/" for the empty 204 body.
TEST_F(HttpManagerTest, ParseFunctionMakesTheOutcome) {
    httplib::Server http;
    addStatusHandler(http);
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    const DataWrapper result = manager_->request(
        server.origin(), "/s/204", "", {}, [](int status, const std::string& body) {
            DataWrapper parsed;
            parsed.code = 42;
            parsed.msg = std::to_string(status) + "/" + body;
            return parsed;
        });
    EXPECT_EQ(result.code, 42);
    EXPECT_EQ(result.msg, "204/");

    // An exception from the fill function becomes kCodeNetworkError with the exception's text as
    // msg, and that text is logged at Error.
    const DataWrapper thrown = manager_->request(
        server.origin(), "/s/200", "",
        [](std::shared_ptr<HttpRequest>) { throw std::runtime_error("fill failed"); }, {});
    EXPECT_EQ(thrown.code, httpmgr::kCodeNetworkError);
    EXPECT_EQ(thrown.msg, "fill failed");
    EXPECT_TRUE(log_->hasLine(timber::Error, "fill failed"));
}

TEST_F(HttpManagerTest, NoAnswerTextReachesTheLogThroughTheLibrarysMessages) {
    // "/cut/<status>" answers with that status and a cut document of 18 bytes.
    httplib::Server http;
    http.Post(R"(/cut/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::stoi(request.matches[1]);
        // The body is the first 18 bytes of a JSON document and ends inside a string, so any parse
        // of it fails.
        response.set_content(R"({"token":"secret-1)", "application/json");
    });
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    // Parses without catching, so a bad body throws into the manager.
    const auto parseStrictly = [](int, const std::string& body) {
        DataWrapper parsed;
        parsed.data = nlohmann::json::parse(body);
        return parsed;
    };
    struct Row {
        const char* name;
        std::string path;
        HttpManager::ParseFunction parse;
        int code;
        std::string msg;
        std::string logged;  // the Error line
    };
    const std::string url = server.origin();
    // With status 200 the parse exception becomes kCodeNetworkError, and msg gives the error's
    // kind, id and position only. With status 500 the code is kCodeHttpError, and the Error line
    // shows the body only as its length.
    const Row rows[] = {
        {"a parse function that reads a cut answer", "/cut/200", parseStrictly,
         httpmgr::kCodeNetworkError, "JSON parse error 101 at the end of 18 bytes",
         "JSON parse error 101 at the end of 18 bytes"},
        {"a cut answer with an error status", "/cut/500", parseStrictly, httpmgr::kCodeHttpError,
         "500#http error", "1#POST http err => " + url + "/cut/500 ,500, <18 bytes, not JSON>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DataWrapper result = manager_->request(url, row.path, "{}", {}, row.parse);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(result.msg, row.msg);
        EXPECT_TRUE(log_->hasLine(timber::Error, row.logged));
    }
    EXPECT_FALSE(log_->mentions("secret-1"));

    // Nor does a password that the URL carries.
    const std::string withPassword = "http://user:secret-2@" + url.substr(std::strlen("http://"));
    const DataWrapper result = manager_->request(withPassword, "/cut/500", "{}", {}, parseStrictly);
    EXPECT_EQ(result.code, httpmgr::kCodeHttpError);
    EXPECT_TRUE(log_->mentions(url + "/cut/500"));
    EXPECT_FALSE(log_->mentions("secret-2"));
}

TEST_F(HttpManagerTest, TransportFailuresKeepTheirCurlText) {
    int closedPort = 0;
    {
        httplib::Server http;
        halvorin_test::LoopbackServer gone(http);
        closedPort = gone.port();
    }
    ASSERT_GT(closedPort, 0);
    const DataWrapper refused =
        manager_->request("http://127.0.0.1:" + std::to_string(closedPort), "/x", "", {}, {});
    EXPECT_EQ(refused.code, httpmgr::kCodeNetworkError);
    EXPECT_EQ(refused.msg, "7#Couldn't connect to server");

    // A server that answers only when the test lets it.
    std::mutex mutex;
    std::condition_variable condition;
    bool release = false;
    httplib::Server slowHttp;
    // The handler blocks until release is set, so it answers only after the client has given up.
    slowHttp.Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [&] { return release; });
        response.set_content("{}", "application/json");
    });
    halvorin_test::LoopbackServer slow(slowHttp);
    ASSERT_GT(slow.port(), 0);
    auto request = manager_->makeRequest(httpmgr::kMethodPost, slow.origin(), "/slow", "");
    // One second is far shorter than the handler's wait, so curl stops with 28.
    request->oper_timeout = 1;
    const DataWrapper timedOut = manager_->runSyncWrapper(request, {}, {});
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    condition.notify_all();
    EXPECT_EQ(timedOut.code, httpmgr::kCodeNetworkError);
    EXPECT_EQ(timedOut.msg, "28#Timeout was reached");
    EXPECT_TRUE(log_->hasLine(timber::Error, "curl error code: 28"));
}

// A request runs on another thread until the handler has counted it as arrived, so its transfer is
// in progress. setDeadline(now) then aborts it (curl 42). A request sent after the deadline fails
// with curl 28 without reaching the server, so arrived stays 1. Both transfers log the Warn line,
// which gives the count of 2.
TEST_F(HttpManagerTest, DeadlineCutsTheRunningTransferAndRefusesLaterOnes) {
    // A server that takes requests and answers only when the test ends.
    std::mutex mutex;
    std::condition_variable condition;
    int arrived = 0;
    bool release = false;
    httplib::Server slowHttp;
    slowHttp.Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        // Wakes the test thread waiting for arrived == 1; the same condition variable serves the
        // later release.
        condition.notify_all();
        condition.wait(lock, [&] { return release; });
        response.set_content("{}", "application/json");
    });
    halvorin_test::LoopbackServer slow(slowHttp);
    ASSERT_GT(slow.port(), 0);

    auto running = std::async(
        std::launch::async, [&] { return manager_->request(slow.origin(), "/slow", "", {}, {}); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The 30-second bound makes the test fail instead of hanging if the request never reaches
        // the server.
        ASSERT_TRUE(
            condition.wait_for(lock, std::chrono::seconds(30), [&] { return arrived == 1; }));
    }
    client_->setDeadline(std::chrono::steady_clock::now());
    ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const DataWrapper cut = running.get();
    // Sent after the deadline has passed.
    const DataWrapper later = manager_->request(slow.origin(), "/slow", "", {}, {});
    {
        // Set after both requests have finished, so the blocked handler can return before slow is
        // destroyed.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    condition.notify_all();
    EXPECT_EQ(cut.code, httpmgr::kCodeNetworkError);
    EXPECT_EQ(cut.msg, "42#Operation was aborted by an application callback");
    EXPECT_EQ(later.code, httpmgr::kCodeNetworkError);
    EXPECT_EQ(later.msg, "28#Timeout was reached");
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(log_->countLines(timber::Warn,
                               "transfer cut at the stop deadline: " + slow.origin() + "/slow"),
              2u);
}

// With the test authority trusted, the request succeeds. The wrong host name fails, and clearing
// the CA setting fails with curl 60.
TEST_F(HttpManagerTest, TlsPeerIsVerified) {
    httplib::SSLServer https(halvorin_test::TestCertificatePath().c_str(),
                             halvorin_test::TestKeyPath().c_str());
    https.Post("/t", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"ok":true})", "application/json");
    });
    halvorin_test::LoopbackServer server(https);
    ASSERT_GT(server.port(), 0);
    const DataWrapper trusted = manager_->request(server.origin("https"), "/t", "", {}, {});
    EXPECT_EQ(trusted.code, 0) << trusted.msg;
    // Of the addresses, the certificate names 127.0.0.1 only.
    const DataWrapper wrongName =
        manager_->request("https://127.0.0.2:" + std::to_string(server.port()), "/t", "", {}, {});
    EXPECT_EQ(wrongName.code, httpmgr::kCodeNetworkError);

    // A machine that does not trust the test's authority.
    standin::SetMachineSettingForTesting("ca_file", "");
    const DataWrapper untrusted = manager_->request(server.origin("https"), "/t", "", {}, {});
    EXPECT_EQ(untrusted.code, httpmgr::kCodeNetworkError);
    // rfind with position 0 checks that msg starts with "60#"; only the code prefix is compared.
    EXPECT_EQ(untrusted.msg.rfind("60#", 0), 0u) << untrusted.msg;
}

// A refusing interceptor yields kCodeLimited and "Operation limited". Only kStageRefused is
// notified, and no request reaches the server.
TEST_F(HttpManagerTest, InterceptorsRefuseAndRepeat) {
    httplib::Server http;
    addStatusHandler(http);
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    auto interceptor = std::make_shared<CountingInterceptor>();
    manager_->addInterceptor(interceptor);

    interceptor->allowAttempts = false;
    const DataWrapper refused = manager_->request(server.origin(), "/s/200", "", {}, {});
    EXPECT_EQ(refused.code, httpmgr::kCodeLimited);
    EXPECT_EQ(refused.msg, "Operation limited");
    EXPECT_EQ(interceptor->stages, std::vector<int>{httpmgr::kStageRefused});
    EXPECT_TRUE(requests_.empty());

    interceptor->allowAttempts = true;
    interceptor->stages.clear();
    interceptor->retries = 2;
    int fills = 0;
    // Each attempt runs the fill function again, so three sends mean three fills. The Verbose
    // "continue" line reports the retry count still left.
    const DataWrapper repeated = manager_->request(
        server.origin(), "/s/500", "", [&fills](std::shared_ptr<HttpRequest>) { ++fills; }, {});
    EXPECT_EQ(repeated.code, httpmgr::kCodeHttpError);
    EXPECT_EQ(fills, 3);
    EXPECT_EQ(requests_.size(), 3u);
    EXPECT_TRUE(log_->hasLine(timber::Verbose,
                              "continue => code = 1000008, msg = network err, retry_count = 2"));

    // This manager never got setClient, and it answers kCodeNetworkError.
    HttpManager noClient;
    EXPECT_EQ(noClient.request(server.origin(), "/s/200", "", {}, {}).code,
              httpmgr::kCodeNetworkError);
}

TEST_F(HttpManagerTest, FormPartsGoToTheFormUrl) {
    std::string received;
    httplib::Server http;
    http.Post("/form", [&received](const httplib::Request& request, httplib::Response& response) {
        for (const auto& [name, file] : request.files) {
            received += name + "=" + file.content + ";";
        }
        // Status 204 counts as success, so the form post gives code 0.
        response.status = 204;
    });
    halvorin_test::LoopbackServer server(http);
    ASSERT_GT(server.port(), 0);
    // For a form, the base URL and path given here are not used; the request goes to the form URL.
    auto request = manager_->makeRequest(httpmgr::kMethodForm, "http://unused", "/x", "");
    request->setFormUrl(server.origin() + "/form");
    // The parts are given in the order b, a; the server receives each as a file part with its name
    // and content.
    request->setFormData({{"b", "2"}, {"a", "1"}});
    const DataWrapper result = manager_->runSyncWrapper(request, {}, {});
    EXPECT_EQ(result.code, 0) << result.msg;
    EXPECT_EQ(received, "a=1;b=2;");
    EXPECT_TRUE(log_->hasLine(timber::Verbose, "formed key=a, value=1"));
}

}  // namespace
