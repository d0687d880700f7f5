/*
 * Drives the producer through its C interface against fake log services on loopback. It covers how
 * batches close, delivery over HTTP and HTTPS, token refresh through the refresh callback,
 * retries, pauses and drops after refusals, and the journal across restarts, crashes, several
 * writers, a full journal and a full disk. Results reach a Callbacks object through OnSendDone and
 * OnRefresh, which get it as the user pointer, and tests wait on its condition variable up to a
 * deadline. FullDisk and ScriptedLogService create conditions the standard fake cannot. Destroying
 * a producer sends what is still queued, so where a ProducerPtr is reset matters in several tests.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Producer.h"
#include "TestSupport.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TlsFiles.h"
#include "log_producer.h"
#include "standin/machine.h"

namespace {

namespace fs = std::filesystem;
using halvorin_test::FakeLogService;
using halvorin_test::LogServiceRequest;
using halvorin_test::TempDir;
using logproducer_test::FilesIn;
using logproducer_test::TraceCapture;
using Answer = FakeLogService::Answer;
using Contents = std::vector<std::pair<std::string, std::string>>;

// Upper bound for every wait, so a producer that never sends fails the test instead of hanging it.
constexpr auto kDeadline = std::chrono::seconds(30);
// Refusals in a row after which a batch is dropped (log_producer.h).
constexpr int kMostRefusals = 5;

// What the producer's callbacks reported. `onRefresh` says what the n-th
// refresh (from 1) does to the configuration.
struct Callbacks {
    // One call of the send callback, copied into std::string so the entry does not depend on the
    // callback's pointers after it returns.
    struct SendDone {
        std::string logstore;
        log_producer_result result;
        size_t logBytes;
        size_t compressedBytes;
        std::string requestId;
        std::string error;
    };

    // Guards sends and refreshes; the callbacks can run while the test thread waits or reads.
    std::mutex mutex;
    // Notified after each appended send.
    std::condition_variable changed;
    std::vector<SendDone> sends;
    // Number of refresh calls so far; OnRefresh numbers them from 1.
    int refreshes = 0;
    // Optional hook; unset means that a refresh changes nothing in the configuration.
    std::function<void(log_producer_config*, int)> onRefresh;

    // Waits up to kDeadline, checking the condition against the list under the lock on each
    // notification; false means the deadline came first.
    bool waitUntil(const std::function<bool(const std::vector<SendDone>&)>& condition) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kDeadline, [&] { return condition(sends); });
    }
    bool waitForSends(size_t count) {
        return waitUntil([count](const std::vector<SendDone>& all) { return all.size() >= count; });
    }
    // A copy taken under the lock, so the caller can look at it while more callbacks arrive.
    std::vector<SendDone> sendsNow() {
        std::lock_guard<std::mutex> lock(mutex);
        return sends;
    }
};

// The user pointer is the Callbacks passed to create_log_producer; each call appends one SendDone
// and wakes every waiter.
void OnSendDone(const char* logstore, log_producer_result result, size_t logBytes,
                size_t compressedBytes, const char* requestId, const char* error, void* user) {
    auto* callbacks = static_cast<Callbacks*>(user);
    std::lock_guard<std::mutex> lock(callbacks->mutex);
    callbacks->sends.push_back({logstore, result, logBytes, compressedBytes, requestId, error});
    callbacks->changed.notify_all();
}

// The counter is raised under the lock, but the hook runs after the lock is released, so a hook
// that edits the configuration never holds the mutex that waiters use.
void OnRefresh(log_producer_config* config, void* user) {
    auto* callbacks = static_cast<Callbacks*>(user);
    int number = 0;
    {
        std::lock_guard<std::mutex> lock(callbacks->mutex);
        number = ++callbacks->refreshes;
    }
    if (callbacks->onRefresh) {
        callbacks->onRefresh(config, number);
    }
}

// Lets unique_ptr end a producer with destroy_log_producer.
struct ProducerDeleter {
    void operator()(log_producer* producer) const { destroy_log_producer(producer); }
};
using ProducerPtr = std::unique_ptr<log_producer, ProducerDeleter>;

// The 4 is the number of strings that follow, two key–value pairs; an empty detail is still sent
// as a pair.
log_producer_result AddEvent(log_producer* producer, const std::string& name,
                             const std::string& detail = "") {
    return log_producer_client_add_log(get_log_producer_client(producer), 4, "event", name.c_str(),
                                       "detail", detail.c_str());
}

// One text per log: the value of its first pair, which here is "event"; a log with no contents
// gives "".
std::vector<std::string> EventsOf(const std::vector<LogServiceRequest::Log>& logs) {
    std::vector<std::string> events;
    for (const auto& log : logs) {
        events.push_back(log.contents.empty() ? "" : log.contents[0].second);
    }
    return events;
}

// For cases where batches from several producers, runs or threads arrive in no fixed order.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A small file system that is full, at `folder`: a 64 KiB tmpfs mounted
// there and filled. Where mounting is not allowed, the process may write no
// byte to any file instead (RLIMIT_FSIZE 0, SIGXFSZ ignored), which refuses
// every journal write as a full disk does. Undone with the object.
class FullDisk {
public:
    // 64 writes of 4096 bytes come to 256 KiB, four times the tmpfs. The loop stops at the first
    // failed write, and isFull_ is true only if such a failure happened.
    explicit FullDisk(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0) {
            isMounted_ = true;
            std::ofstream filler(folder_ / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            for (int i = 0; i < 64 && filler; ++i) {
                filler.write(block.data(), static_cast<std::streamsize>(block.size()));
                filler.flush();
            }
            isFull_ = !filler;
            return;
        }
        // Read right after mount fails, before later calls can overwrite errno.
        mountError_ = std::strerror(errno);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process; the old handler is kept for the destructor.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        isLimited_ = ::getrlimit(RLIMIT_FSIZE, &previousLimit_) == 0;
        // Keeps the hard limit and lowers only the soft one, to 0 bytes.
        rlimit none = previousLimit_;
        none.rlim_cur = 0;
        isFull_ = isLimited_ && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Undoes whichever set-up the constructor used; MNT_DETACH unmounts even while a file there is
    // still open.
    ~FullDisk() {
        if (isMounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        } else {
            if (isLimited_) {
                ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
            }
            std::signal(SIGXFSZ, previousHandler_);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when neither set-up worked; the test then stops with mountError.
    bool isFull() const { return isFull_; }
    // Why no tmpfs could be mounted; empty when one was.
    const std::string& mountError() const { return mountError_; }

private:
    fs::path folder_;
    bool isMounted_ = false;
    bool isLimited_ = false;
    bool isFull_ = false;
    std::string mountError_;
    // Restored only when getrlimit succeeded.
    rlimit previousLimit_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// A header value, where "<in N s>" becomes the HTTP date N seconds from now.
std::string HeaderValue(const std::string& value) {
    const std::string marker = "<in ";
    // rfind at position 0 is a prefix test: any other value is returned unchanged.
    if (value.rfind(marker, 0) != 0) {
        return value;
    }
    // stoi reads the leading digits and stops at " s>", so "<in 2 s>" gives now plus 2 seconds.
    const std::time_t when = std::time(nullptr) + std::stoi(value.substr(marker.size()));
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    // Formatted in UTC from gmtime_r, in the fixed form that HTTP uses for dates.
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// A log service whose first answers are scripted (status, one header, body),
// and that accepts every later request. It records when each request arrived.
class ScriptedLogService {
public:
    struct Reply {
        int status;
        std::string header;  // "Name: value", or empty
        // The body; a function of the time of the answer, for dates.
        std::function<std::string()> body;
    };

    // Each POST to a records path counts as one arrival. The n-th request gets script entry n, and
    // requests past the end get 200 and an empty body. The header is split at its first ": ", and
    // one without that separator is not set.
    explicit ScriptedLogService(std::vector<Reply> script) : script_(std::move(script)) {
        server_.Post(R"(/logstores/([^/]+)/records)",
                     [this](const httplib::Request&, httplib::Response& response) {
                         std::lock_guard<std::mutex> lock(mutex_);
                         // Taken before the push, so it is the 0-based arrival number of this
                         // request.
                         const size_t index = arrivals_.size();
                         arrivals_.push_back(std::chrono::steady_clock::now());
                         response.status = 200;
                         if (index < script_.size()) {
                             const Reply& reply = script_[index];
                             response.status = reply.status;
                             const size_t colon = reply.header.find(": ");
                             if (colon != std::string::npos) {
                                 response.set_header(reply.header.substr(0, colon),
                                                     HeaderValue(reply.header.substr(colon + 2)));
                             }
                             response.set_content(reply.body ? reply.body() : "", "text/plain");
                         }
                         arrived_.notify_all();
                     });
        // Serving starts only after the route has been registered.
        loopback_ = std::make_unique<halvorin_test::LoopbackServer>(server_);
    }

    std::string endpoint() const { return loopback_->origin(); }
    // Counts arrivals of any status, not only accepted ones.
    bool waitForRequests(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, kDeadline, [&] { return arrivals_.size() >= count; });
    }
    std::vector<std::chrono::steady_clock::time_point> arrivals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }

private:
    const std::vector<Reply> script_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    httplib::Server server_;
    // Last: stops serving before anything its handler uses goes.
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

class LogProducerTest : public ::testing::Test {
protected:
    // A configuration for the service, with credentials, sending 50 ms after
    // the first record of a batch.
    log_producer_config* makeConfig(const FakeLogService& service) {
        return makeConfig(service.endpoint());
    }
    // Topic, empty source and two tags are what the delivery test checks on the wire; 50 ms sends
    // each batch soon after its first record.
    log_producer_config* makeConfig(const std::string& endpoint) {
        log_producer_config* config = create_log_producer_config();
        log_producer_config_set_endpoint(config, endpoint.c_str());
        log_producer_config_set_project(config, "launcher");
        log_producer_config_set_logstore(config, "client-sdk");
        log_producer_config_set_topic(config, "dov");
        log_producer_config_set_source(config, "");
        log_producer_config_add_tag(config, "os_type", "win");
        log_producer_config_add_tag(config, "language", "en");
        log_producer_config_reset_security_token(config, "key-id-1", "key-secret-1", "token-1");
        log_producer_config_set_packet_timeout(config, 50);
        return config;
    }

    void makePersistent(log_producer_config* config) { makePersistent(config, journal_); }
    // Turns persistence on with force flush; the many-thread test turns force flush off again
    // after calling this.
    void makePersistent(log_producer_config* config, const std::string& journal) {
        log_producer_config_set_persistent(config, 1);
        log_producer_config_set_persistent_force_flush(config, 1);
        // The callers join folder and name with a backslash.
        log_producer_config_set_persistent_file_path(config, journal.c_str());
    }

    ProducerPtr start(log_producer_config* config) {
        return ProducerPtr(create_log_producer(config, OnSendDone, OnRefresh, &callbacks_));
    }

    TempDir dir_;
    // "logsdk" under the temporary folder joined by a backslash to the name; the FilesIn checks
    // find the journal's files in that folder under that name.
    std::string journal_ = (dir_ / "logsdk").string() + "\\client-sdk_log.dat";
    // Passed as the user pointer by start(), so both callbacks report here.
    Callbacks callbacks_;
};

TEST_F(LogProducerTest, DeliversRecordsWithDestinationAndCredentials) {
    struct Row {
        const char* name;
        FakeLogService::Scheme scheme;
    };
    for (const Row& row :
         {Row{"http", FakeLogService::Scheme::HTTP}, Row{"https", FakeLogService::Scheme::HTTPS}}) {
        // The rows differ only in the scheme; the CA setting lets the HTTPS row trust the test
        // certificate.
        SCOPED_TRACE(row.name);
        Callbacks callbacks;
        FakeLogService service(row.scheme);
        ASSERT_TRUE(service.isRunning());
        standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
        const int64_t before = std::time(nullptr);
        log_producer_config* config = makeConfig(service);
        // A count of 2 and a 60 s timeout close the batch on the second record, so both logs
        // arrive in one request.
        log_producer_config_set_packet_log_count(config, 2);
        log_producer_config_set_packet_timeout(config, 60000);
        ProducerPtr producer(create_log_producer(config, OnSendDone, OnRefresh, &callbacks));
        ASSERT_TRUE(producer);
        ASSERT_EQ(AddEvent(producer.get(), "start", "Grüße"), LOG_PRODUCER_OK);
        // Six strings make three pairs; the null value arrives as "", per the check below.
        ASSERT_EQ(log_producer_client_add_log(get_log_producer_client(producer.get()), 6, "b", "2",
                                              "a", "1", "empty", nullptr),
                  LOG_PRODUCER_OK);
        ASSERT_TRUE(service.waitForAcceptedLogs(2));
        ASSERT_TRUE(callbacks.waitForSends(1));

        const std::vector<LogServiceRequest> requests = service.accepted();
        ASSERT_EQ(requests.size(), 1u);
        const LogServiceRequest& request = requests[0];
        EXPECT_EQ(request.target, "/logstores/client-sdk/records");
        EXPECT_EQ(request.project, "launcher");
        EXPECT_EQ(request.topic, "dov");
        EXPECT_EQ(request.source, "");
        EXPECT_EQ(request.tags,
                  (std::map<std::string, std::string>{{"language", "en"}, {"os_type", "win"}}));
        EXPECT_EQ(request.accessKeyId, "key-id-1");
        EXPECT_EQ(request.securityToken, "token-1");
        EXPECT_EQ(request.contentEncoding, "gzip");
        ASSERT_EQ(request.logs.size(), 2u);
        EXPECT_EQ(request.logs[0].contents, (Contents{{"event", "start"}, {"detail", "Grüße"}}));
        EXPECT_EQ(request.logs[1].contents, (Contents{{"b", "2"}, {"a", "1"}, {"empty", ""}}));
        EXPECT_GE(request.logs[0].time, before);
        EXPECT_LE(request.logs[1].time, std::time(nullptr));

        const Callbacks::SendDone done = callbacks.sendsNow().at(0);
        EXPECT_EQ(done.logstore, "client-sdk");
        EXPECT_EQ(done.result, LOG_PRODUCER_OK);
        // logBytes counts the bytes of every key and value: event 5, start 5, detail 6, "Grüße" 7
        // in UTF-8, b, 2, a and 1 one each, empty 5, 32 in all; the null value adds nothing.
        EXPECT_EQ(done.logBytes, std::string("eventstartdetailGrüßeb2a1empty").size());
        EXPECT_GT(done.compressedBytes, 0u);
        EXPECT_EQ(done.requestId, request.requestId);
        EXPECT_EQ(done.error, "");
        // The configuration already carried credentials, so no refresh was needed.
        EXPECT_EQ(callbacks.refreshes, 0);
    }
}

TEST_F(LogProducerTest, VerifiesTheServiceCertificate) {
    FakeLogService service(FakeLogService::Scheme::HTTPS);
    ASSERT_TRUE(service.isRunning());
    // The system's authorities do not include the test CA, so the handshake must fail: a network
    // error, an error text and no request reaching the service.
    standin::SetMachineSettingForTesting("ca_file", "");  // the system's authorities
    ProducerPtr producer = start(makeConfig(service));
    ASSERT_EQ(AddEvent(producer.get(), "start"), LOG_PRODUCER_OK);
    ASSERT_TRUE(callbacks_.waitForSends(1));
    EXPECT_EQ(callbacks_.sendsNow()[0].result, LOG_PRODUCER_SEND_NETWORK_ERROR);
    EXPECT_FALSE(callbacks_.sendsNow()[0].error.empty());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LogProducerTest, ClosesBatchesByCountBytesAndTime) {
    struct Row {
        const char* name;
        int count;
        int bytes;
        int timeoutMs;
        size_t records;               // of 10 bytes each
        std::vector<size_t> batches;  // closed before the producer stops
    };
    // Each record is "event" plus a five-digit number, 10 bytes. Count 3 over six records gives 3
    // and 3. Twenty bytes hold exactly two records, so three batches. At 25 bytes a third record
    // would make 30, so the batch closes at two and the third waits for destroy, which comes after
    // the check. A 5-byte limit sends each record alone. A 100 ms timeout closes a batch of one.
    const Row rows[] = {
        {"count", 3, 1024 * 1024, 60000, 6, {3, 3}},
        {"bytes reached", 1024, 20, 60000, 6, {2, 2, 2}},
        {"bytes exceeded by the next", 1024, 25, 60000, 3, {2}},
        {"a record larger than a batch", 1024, 5, 60000, 2, {1, 1}},
        {"time", 1024, 1024 * 1024, 100, 1, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeLogService service;
        log_producer_config* config = makeConfig(service);
        log_producer_config_set_packet_log_count(config, row.count);
        log_producer_config_set_packet_log_bytes(config, row.bytes);
        log_producer_config_set_packet_timeout(config, row.timeoutMs);
        ProducerPtr producer = start(config);
        for (size_t i = 0; i < row.records; ++i) {
            ASSERT_EQ(log_producer_client_add_log(get_log_producer_client(producer.get()), 2,
                                                  "event", std::to_string(10000 + i).c_str()),
                      LOG_PRODUCER_OK);
        }
        size_t closed = 0;
        for (const size_t size : row.batches) {
            closed += size;
        }
        // Waits only for the logs of batches closed while the producer runs.
        ASSERT_TRUE(service.waitForAcceptedLogs(closed));
        std::vector<size_t> batches;
        for (const LogServiceRequest& request : service.accepted()) {
            batches.push_back(request.logs.size());
        }
        EXPECT_EQ(batches, row.batches);
    }
}

// The producer starts with a placeholder endpoint and empty credentials, so the first refresh must
// come before any send; refresh n points at the service with store-n. The service refuses once,
// with 401 or 404. Both are reported as unauthorized and bring a second refresh, whose request is
// accepted.
TEST_F(LogProducerTest, RefreshesTheTokenBeforeTheFirstSendAndAfterARefusal) {
    struct Row {
        const char* name;
        Answer refusal;
        std::string error;
    };
    for (const Row& row : {Row{"401", Answer::UNAUTHORIZED, "HTTP 401"},
                           Row{"404", Answer::NOT_FOUND, "HTTP 404"}}) {
        SCOPED_TRACE(row.name);
        Callbacks callbacks;
        FakeLogService service;
        service.script(row.refusal);
        const std::string endpoint = service.endpoint();
        callbacks.onRefresh = [&endpoint](log_producer_config* config, int number) {
            const std::string n = std::to_string(number);
            log_producer_config_set_endpoint(config, endpoint.c_str());
            log_producer_config_set_project(config, "launcher");
            log_producer_config_set_logstore(config, ("store-" + n).c_str());
            log_producer_config_reset_security_token(
                config, ("key-id-" + n).c_str(), ("secret-" + n).c_str(), ("token-" + n).c_str());
        };
        // As a new client sets it up: a placeholder destination, no credentials.
        log_producer_config* config = create_log_producer_config();
        log_producer_config_set_endpoint(config, "http://fake");
        log_producer_config_set_project(config, "fake");
        log_producer_config_reset_security_token(config, "", "", "");
        log_producer_config_set_packet_timeout(config, 50);
        ProducerPtr producer(create_log_producer(config, OnSendDone, OnRefresh, &callbacks));
        ASSERT_EQ(AddEvent(producer.get(), "start"), LOG_PRODUCER_OK);
        ASSERT_TRUE(service.waitForAcceptedLogs(1));
        ASSERT_TRUE(callbacks.waitForSends(2));

        const std::vector<LogServiceRequest> requests = service.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].logstore, "store-1");
        EXPECT_EQ(requests[0].securityToken, "token-1");
        EXPECT_EQ(requests[1].logstore, "store-2");
        EXPECT_EQ(requests[1].accessKeyId, "key-id-2");
        EXPECT_EQ(requests[1].securityToken, "token-2");
        EXPECT_EQ(requests[1].status, 200);
        const std::vector<Callbacks::SendDone> sends = callbacks.sendsNow();
        EXPECT_EQ(sends[0].logstore, "store-1");
        EXPECT_EQ(sends[0].result, LOG_PRODUCER_SEND_UNAUTHORIZED);
        // rfind at 0 checks that the error text begins with "HTTP 401" or "HTTP 404".
        EXPECT_EQ(sends[0].error.rfind(row.error, 0), 0u) << sends[0].error;
        EXPECT_EQ(sends[1].logstore, "store-2");
        EXPECT_EQ(sends[1].result, LOG_PRODUCER_OK);
        EXPECT_EQ(callbacks.refreshes, 2);
    }
}

TEST_F(LogProducerTest, NewCredentialsAreTriedAtOnceHoweverLongTheRefusalsWent) {
    FakeLogService service;
    service.requireCredentials("key-id-2", "token-2");
    // The first refreshes bring the refused token back, so the back-off
    // grows; the fourth brings the token that the service takes.
    callbacks_.onRefresh = [&](log_producer_config* config, int number) {
        if (number == 4) {
            log_producer_config_reset_security_token(config, "key-id-2", "secret-2", "token-2");
        }
    };
    log_producer_config* config = makeConfig(service);
    // One record per batch, so the single record is what each retry carries.
    log_producer_config_set_packet_log_count(config, 1);
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
    ASSERT_TRUE(service.waitForAcceptedLogs(1));

    const std::vector<LogServiceRequest> requests = service.requests();
    std::vector<std::string> tokens;
    for (const LogServiceRequest& request : requests) {
        tokens.push_back(request.securityToken + " " + std::to_string(request.status));
    }
    ASSERT_EQ(tokens, (std::vector<std::string>{"token-1 401", "token-1 401", "token-1 401",
                                                "token-1 401", "token-2 200"}));
    // Each pause waits at least its step (0.5, 1, 2 s): the back-off holds
    // while the token stays the same.
    const std::chrono::milliseconds steps[] = {std::chrono::milliseconds(500),
                                               std::chrono::seconds(1), std::chrono::seconds(2),
                                               std::chrono::seconds(4)};
    // Five requests: with i from 1 to 3, the gaps checked are 0→1, 1→2 and 2→3, which must be at
    // least 0.5, 1 and 2 s.
    for (size_t i = 1; i + 1 < requests.size(); ++i) {
        EXPECT_GE(requests[i].arrivedAt - requests[i - 1].arrivedAt, steps[i - 1]) << i;
    }
    // The new token went before the fourth refusal's step (4 s) was over: it
    // did not wait for it.
    EXPECT_LT(requests[4].arrivedAt - requests[3].arrivedAt, steps[3]);
}

TEST_F(LogProducerTest, RetriesFailedSendsAndDropsRefusedBatches) {
    struct Row {
        const char* name;
        Answer answer;
        int times;  // answers in a row
        log_producer_result result;
        std::vector<std::string> delivered;  // in the order of arrival
        std::string lastError;               // how the last of those answers ends
    };
    // Each row scripts `times` answers in a row, after which the service accepts. Two refusals of
    // 403 are retried, so "one" still arrives. kMostRefusals in a row, or one 400, drops "one" and
    // only "two" arrives. lastError is the expected end of the last scripted answer's error text.
    const Row rows[] = {
        {"server error",
         Answer::SERVER_ERROR,
         1,
         LOG_PRODUCER_SEND_SERVER_ERROR,
         {"one", "two"},
         "the service is unwell"},
        {"dropped connection",
         Answer::DROP,
         1,
         LOG_PRODUCER_SEND_NETWORK_ERROR,
         {"one", "two"},
         ""},
        {"forbidden for a while",
         Answer::FORBIDDEN,
         2,
         LOG_PRODUCER_SEND_REJECTED,
         {"one", "two"},
         "; to be retried"},
        {"forbidden for good",
         Answer::FORBIDDEN,
         kMostRefusals,
         LOG_PRODUCER_SEND_REJECTED,
         {"two"},
         "; 1 records dropped"},
        {"bad request",
         Answer::BAD_REQUEST,
         1,
         LOG_PRODUCER_SEND_REJECTED,
         {"two"},
         "; 1 records dropped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Callbacks callbacks;
        FakeLogService service;
        service.script(row.answer, row.times);
        log_producer_config* config = makeConfig(service);
        log_producer_config_set_packet_log_count(config, 1);
        ProducerPtr producer(create_log_producer(config, OnSendDone, OnRefresh, &callbacks));
        ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
        // Waiting for the scripted answers before adding "two" keeps it out of the batch that
        // carries "one".
        ASSERT_TRUE(callbacks.waitForSends(row.times));
        ASSERT_EQ(AddEvent(producer.get(), "two"), LOG_PRODUCER_OK);
        ASSERT_TRUE(service.waitForAcceptedLogs(row.delivered.size()));
        // Every send result: the scripted refusals plus one per delivered record.
        ASSERT_TRUE(callbacks.waitForSends(row.delivered.size() + row.times));
        EXPECT_EQ(EventsOf(service.acceptedLogs()), row.delivered);
        const std::vector<Callbacks::SendDone> sends = callbacks.sendsNow();
        for (int i = 0; i < row.times; ++i) {
            EXPECT_EQ(sends[i].result, row.result);
        }
        const std::string& error = sends[row.times - 1].error;
        // Compares the error's suffix; min keeps substr in range when the error is shorter, and an
        // empty lastError always matches.
        EXPECT_EQ(error.substr(error.size() - std::min(error.size(), row.lastError.size())),
                  row.lastError);
        // None of these answers is a 401, so no refresh is asked for.
        EXPECT_EQ(callbacks.refreshes, 0);
    }
}

TEST_F(LogProducerTest, DestroySendsWhatIsQueued) {
    FakeLogService service;
    log_producer_config* config = makeConfig(service);
    // A 60 s timeout keeps both records queued until destroy, so only destroy can have sent them.
    log_producer_config_set_packet_timeout(config, 60000);
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
    ASSERT_EQ(AddEvent(producer.get(), "two"), LOG_PRODUCER_OK);
    producer.reset();
    EXPECT_EQ(EventsOf(service.acceptedLogs()), (std::vector<std::string>{"one", "two"}));
}

// With empty credentials, destroy must ask for them once through the refresh callback, and then
// send "finish" with what it got.
TEST_F(LogProducerTest, DestroyAsksForCredentialsWhenItHasNone) {
    FakeLogService service;
    const std::string endpoint = service.endpoint();
    callbacks_.onRefresh = [&endpoint](log_producer_config* config, int) {
        log_producer_config_set_endpoint(config, endpoint.c_str());
        log_producer_config_reset_security_token(config, "key-id-1", "secret-1", "token-1");
    };
    log_producer_config* config = makeConfig(service);
    log_producer_config_reset_security_token(config, "", "", "");
    log_producer_config_set_packet_timeout(config, 60000);
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "finish"), LOG_PRODUCER_OK);
    producer.reset();
    EXPECT_EQ(EventsOf(service.acceptedLogs()), (std::vector<std::string>{"finish"}));
    EXPECT_EQ(callbacks_.refreshes, 1);
}

// Without credentials, the first send is refused as unauthorized. The hook gives nothing new, so
// destroy must not ask again and nothing reaches the service.
TEST_F(LogProducerTest, DestroyDoesNotAskAgainWhenAskingBroughtNothing) {
    FakeLogService service;
    log_producer_config* config = makeConfig(service);
    log_producer_config_reset_security_token(config, "", "", "");
    log_producer_config_set_packet_log_count(config, 1);
    // Retries while running may ask again; only asking during the stop counts.
    std::atomic<bool> destroying{false};
    std::atomic<int> askedWhileDestroying{0};
    callbacks_.onRefresh = [&](log_producer_config*, int) {
        if (destroying) {
            ++askedWhileDestroying;
        }
    };
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
    ASSERT_TRUE(callbacks_.waitForSends(1));
    EXPECT_EQ(callbacks_.sendsNow()[0].result, LOG_PRODUCER_SEND_UNAUTHORIZED);
    // Set just before the reset, so only refreshes during destroy are counted.
    destroying = true;
    producer.reset();
    EXPECT_EQ(askedWhileDestroying, 0);
    EXPECT_TRUE(service.acceptedLogs().empty());
}

// In the first run the service answers 500, so the three records stay in the journal after
// destroy. The second run, on the same journal, must send all three and leave no segment.
TEST_F(LogProducerTest, UnsentRecordsGoOutFromTheJournalAfterARestart) {
    FakeLogService service;
    service.setDefaultAnswer(Answer::SERVER_ERROR);
    {
        log_producer_config* config = makeConfig(service);
        makePersistent(config);
        ProducerPtr producer = start(config);
        ASSERT_TRUE(producer);
        for (const char* name : {"one", "two", "three"}) {
            ASSERT_EQ(AddEvent(producer.get(), name), LOG_PRODUCER_OK);
        }
        ASSERT_TRUE(callbacks_.waitForSends(1));
    }
    EXPECT_TRUE(service.accepted().empty());
    const fs::path folder = dir_ / "logsdk";
    // The segment outlives the first producer because nothing in it was sent.
    EXPECT_TRUE(fs::exists(folder / "client-sdk_log.dat.1"));

    service.setDefaultAnswer(Answer::ACCEPT);
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    ProducerPtr producer = start(config);
    ASSERT_TRUE(service.waitForAcceptedLogs(3));
    producer.reset();
    EXPECT_EQ(EventsOf(service.acceptedLogs()), (std::vector<std::string>{"one", "two", "three"}));
    // Sent means gone from the journal: no segment is left.
    EXPECT_FALSE(fs::exists(folder / "client-sdk_log.dat.1"));
    EXPECT_FALSE(fs::exists(folder / "client-sdk_log.dat.2"));
}

// Ten records are written and none is sent, both runs using the same journal. Then one bit of the
// fourth record's length is flipped, and the next run must send the other nine and keep the
// damaged file.
TEST_F(LogProducerTest, DamageInTheJournalCostsOnlyTheDamagedRecord) {
    FakeLogService service;
    service.setDefaultAnswer(Answer::SERVER_ERROR);
    std::vector<std::string> names;
    {
        log_producer_config* config = makeConfig(service);
        makePersistent(config);
        log_producer_config_set_packet_timeout(config, 60000);
        ProducerPtr producer = start(config);
        for (int i = 0; i < 10; ++i) {
            names.push_back("event-" + std::to_string(i));
            ASSERT_EQ(AddEvent(producer.get(), names.back()), LOG_PRODUCER_OK);
        }
    }
    EXPECT_TRUE(service.accepted().empty());
    // One bit of the fourth record's length flips: the frames are "HLVJSEG1",
    // then per record a 4-byte length, a checksum and the payload.
    const fs::path segment = dir_ / "logsdk" / "client-sdk_log.dat.1";
    std::string bytes = halvorin_test::ReadFile(segment);
    // The walk starts after the 8-byte magic. Each step adds the 8 header bytes plus the frame's
    // first byte, taken as the payload length. After three steps, offset is at the fourth record's
    // length.
    size_t offset = 8;
    for (int i = 0; i < 3; ++i) {
        offset += 8 + static_cast<unsigned char>(bytes[offset]);
    }
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x04);
    ASSERT_TRUE(halvorin_test::WriteFile(segment, bytes));

    service.setDefaultAnswer(Answer::ACCEPT);
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    ProducerPtr producer = start(config);
    // Index 3 is "event-3", the damaged record.
    names.erase(names.begin() + 3);
    ASSERT_TRUE(service.waitForAcceptedLogs(names.size()));
    producer.reset();
    EXPECT_EQ(EventsOf(service.acceptedLogs()), names);
    // Nothing of it is left to send, but the damaged segment is kept.
    EXPECT_FALSE(fs::exists(segment));
    // The moved segment holds exactly the bytes written with the flipped bit.
    EXPECT_EQ(halvorin_test::ReadFile(segment.string() + ".damaged"), bytes);
}

// The child writes four records to the journal while nothing listens on the loopback port 1, and
// ends with _exit, so destroy and exit handlers never run. Its exit code is the number of
// failures. A new producer on the same journal must then send all four in order.
TEST_F(LogProducerTest, RecordsSurviveAProcessThatEndsWithoutDestroy) {
    // The child writes to a journal while no service answers, and ends at once.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        log_producer_config* config = create_log_producer_config();
        log_producer_config_set_endpoint(config, "http://127.0.0.1:1");
        log_producer_config_set_logstore(config, "client-sdk");
        log_producer_config_reset_security_token(config, "id", "secret", "token");
        makePersistent(config);
        log_producer* producer = create_log_producer(config, nullptr, nullptr, nullptr);
        int failures = producer == nullptr ? 1 : 0;
        for (const char* name : {"one", "two", "three", "four"}) {
            failures += AddEvent(producer, name) != LOG_PRODUCER_OK ? 1 : 0;
        }
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    FakeLogService service;
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    ProducerPtr producer = start(config);
    ASSERT_TRUE(service.waitForAcceptedLogs(4));
    EXPECT_EQ(EventsOf(service.acceptedLogs()),
              (std::vector<std::string>{"one", "two", "three", "four"}));
}

// Eight threads add 250 records each, 2000 in all, with force flush off and two send threads.
// Every add must succeed and every record must arrive; the set size equal to the count shows that
// none arrived twice.
TEST_F(LogProducerTest, TakesRecordsFromManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kRecordsEach = 250;
    FakeLogService service;
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    log_producer_config_set_persistent_force_flush(config, 0);
    log_producer_config_set_packet_log_count(config, 100);
    log_producer_config_set_send_thread_count(config, 2);
    ProducerPtr producer = start(config);
    std::vector<std::thread> threads;
    // One slot per thread, so the threads never share a counter.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecordsEach; ++i) {
                const std::string name = std::to_string(t) + "-" + std::to_string(i);
                failures[t] += AddEvent(producer.get(), name) != LOG_PRODUCER_OK ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    ASSERT_TRUE(service.waitForAcceptedLogs(kThreads * kRecordsEach));
    const std::vector<std::string> events = EventsOf(service.acceptedLogs());
    EXPECT_EQ(events.size(), static_cast<size_t>(kThreads * kRecordsEach));
    EXPECT_EQ(std::set<std::string>(events.begin(), events.end()).size(), events.size());
}

TEST_F(LogProducerTest, RefusesRecordsBeyondTheBufferLimit) {
    FakeLogService service;
    service.setDefaultAnswer(Answer::SERVER_ERROR);
    log_producer_config* config = makeConfig(service);
    // With a limit of 25, the first record counts 16 bytes (5 + 5 + 6 + 0), and a second would
    // make 32, so it is refused. A 2-byte record ("k", "1") brings the total to 18 and fits. The
    // 500 answers keep the first record from leaving memory.
    log_producer_config_set_max_buffer_limit(config, 25);
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "12345"), LOG_PRODUCER_OK);  // 16 bytes
    EXPECT_EQ(AddEvent(producer.get(), "12345"), LOG_PRODUCER_BUFFER_FULL);
    EXPECT_EQ(log_producer_client_add_log(get_log_producer_client(producer.get()), 2, "k", "1"),
              LOG_PRODUCER_OK);
}

TEST_F(LogProducerTest, RejectsInvalidArguments) {
    // Calling init and destroy twice each is expected to work, and init returns 0 both times.
    EXPECT_EQ(log_producer_env_init(), 0);
    EXPECT_EQ(log_producer_env_init(), 0);
    log_producer_env_destroy();
    log_producer_env_destroy();

    // A null client gives 1, and the other null arguments are ignored or give null.
    EXPECT_EQ(log_producer_client_add_log(nullptr, 2, "k", "v"), 1);
    EXPECT_EQ(get_log_producer_client(nullptr), nullptr);
    destroy_log_producer(nullptr);
    log_producer_config_set_logstore(nullptr, "ignored");
    EXPECT_EQ(create_log_producer(nullptr, OnSendDone, OnRefresh, &callbacks_), nullptr);
    FakeLogService service;
    // Without a path the records are kept in memory, not refused.
    log_producer_config* persistentWithoutPath = makeConfig(service);
    log_producer_config_set_persistent(persistentWithoutPath, 1);
    ProducerPtr inMemory = start(persistentWithoutPath);
    ASSERT_TRUE(inMemory);
    EXPECT_EQ(AddEvent(inMemory.get(), "kept"), LOG_PRODUCER_OK);
    ASSERT_TRUE(service.waitForAcceptedLogs(1));

    ProducerPtr producer = start(makeConfig(service));
    log_producer_client* client = get_log_producer_client(producer.get());
    // Zero strings, an odd count, a null key and an empty key are each refused as invalid.
    EXPECT_EQ(log_producer_client_add_log(client, 0), LOG_PRODUCER_INVALID);
    EXPECT_EQ(log_producer_client_add_log(client, 3, "k", "v", "odd"), LOG_PRODUCER_INVALID);
    EXPECT_EQ(log_producer_client_add_log(client, 2, nullptr, "v"), LOG_PRODUCER_INVALID);
    EXPECT_EQ(log_producer_client_add_log(client, 2, "", "v"), LOG_PRODUCER_INVALID);
}

// The logstore's space and "?" must be percent-encoded in the target. After the 401, the refresh
// brings a token with a line break, which must yield an invalid-destination result and no second
// request. No error text or journal file may contain the token or the secret.
TEST_F(LogProducerTest, KeepsCredentialsOutOfFilesAndOffTheWireWhenUnsafe) {
    FakeLogService service;
    service.script(Answer::UNAUTHORIZED);
    callbacks_.onRefresh = [](log_producer_config* config, int) {
        log_producer_config_reset_security_token(config, "key-id-2", "key-secret-2",
                                                 "token-2\r\nX-Injected: yes");
    };
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    log_producer_config_set_logstore(config, "a b?c");
    log_producer_config_set_packet_log_count(config, 1);
    ProducerPtr producer = start(config);
    ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_EQ(service.requests()[0].target, "/logstores/a%20b%3Fc/records");
    EXPECT_EQ(service.requests()[0].logstore, "a b?c");

    // The 401 brings a refresh whose token would split the header: a request
    // with it is never made.
    ASSERT_TRUE(callbacks_.waitUntil([](const std::vector<Callbacks::SendDone>& sends) {
        return !sends.empty() && sends.back().result == LOG_PRODUCER_SEND_INVALID_DESTINATION;
    }));
    producer.reset();
    for (const Callbacks::SendDone& done : callbacks_.sendsNow()) {
        EXPECT_EQ(done.error.find("token-"), std::string::npos) << done.error;
    }
    EXPECT_EQ(service.requests().size(), 1u);
    for (const auto& entry : fs::directory_iterator(dir_ / "logsdk")) {
        const std::string bytes = halvorin_test::ReadFile(entry.path());
        EXPECT_EQ(bytes.find("token-"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("key-secret"), std::string::npos) << entry.path();
    }
}

TEST_F(LogProducerTest, TwelveShortOfflineRunsThenAnOnlineOneDeliverEveryRecordOnce) {
    FakeLogService service;
    service.setDefaultAnswer(Answer::SERVER_ERROR);
    std::vector<std::string> expected;
    // Twelve runs while the service answers 500, then one that it accepts: four records a run, 52
    // in all. Each producer is destroyed at the end of its run with its records still in the
    // journal, and the sorted comparison shows none lost or sent twice.
    for (int run = 1; run <= 13; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run == 13) {
            service.setDefaultAnswer(Answer::ACCEPT);
        }
        // As the clients set the journal up: ten segments of 1 MiB.
        log_producer_config* config = makeConfig(service);
        makePersistent(config);
        log_producer_config_set_persistent_max_file_count(config, 10);
        log_producer_config_set_persistent_max_file_size(config, 1024 * 1024);
        ProducerPtr producer = start(config);
        ASSERT_TRUE(producer);
        // Added at once: in the last run before the backlog is sent.
        for (int i = 0; i < 4; ++i) {
            expected.push_back("run-" + std::to_string(run) + "-" + std::to_string(i));
            ASSERT_EQ(AddEvent(producer.get(), expected.back()), LOG_PRODUCER_OK);
        }
        if (run == 13) {
            ASSERT_TRUE(service.waitForAcceptedLogs(expected.size()));
        }
    }
    EXPECT_EQ(Sorted(EventsOf(service.acceptedLogs())), Sorted(expected));
}

TEST_F(LogProducerTest, TwoWritersOnOneFolderDeliverEveryRecordOnce) {
    enum class Second {
        PRODUCER_HERE,    // a second producer of this process, destroyed
        PROCESS_STOPPED,  // a producer of another process, destroyed
        PROCESS_CRASHED,  // a producer of another process that ends without destroy
    };
    struct Row {
        const char* name;
        Second second;
        bool firstStays;  // else a new producer takes over once the service is back
    };
    const Row rows[] = {
        {"a second producer here, while the first runs on", Second::PRODUCER_HERE, true},
        {"a second process that crashed, while the first runs on", Second::PROCESS_CRASHED, true},
        {"a second process, then a new producer for both", Second::PROCESS_STOPPED, false},
        {"a second process that crashed, then a new producer for both", Second::PROCESS_CRASHED,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string journal = (dir / "logsdk").string() + "\\client-sdk_log.dat";
        Callbacks callbacks;
        FakeLogService service;
        service.setDefaultAnswer(Answer::SERVER_ERROR);
        // Each row builds its producers on its own folder, service and Callbacks.
        const auto startOn = [&] {
            log_producer_config* config = makeConfig(service);
            makePersistent(config, journal);
            return ProducerPtr(create_log_producer(config, OnSendDone, OnRefresh, &callbacks));
        };
        std::vector<std::string> expected;
        // The first producer adds a-0 to a-29 while the service refuses, so they stay in its lane.
        ProducerPtr first = startOn();
        ASSERT_TRUE(first);
        for (int i = 0; i < 30; ++i) {
            expected.push_back("a-" + std::to_string(i));
            ASSERT_EQ(AddEvent(first.get(), expected.back()), LOG_PRODUCER_OK);
        }
        for (int i = 0; i < 30; ++i) {
            expected.push_back("b-" + std::to_string(i));
        }
        if (row.second == Second::PRODUCER_HERE) {
            // Destroyed at the end of this block, which leaves its b records in its own lane of
            // the journal.
            ProducerPtr second = startOn();
            for (int i = 0; i < 30; ++i) {
                ASSERT_EQ(AddEvent(second.get(), "b-" + std::to_string(i)), LOG_PRODUCER_OK);
            }
        } else {
            halvorin_test::ChildProcess::Options writer;
            // Arguments in the order that the journal writer program reads them; exit code 0 means
            // that all 30 records were accepted.
            writer.arguments = {LOGPRODUCER_JOURNAL_WRITER,
                                journal,
                                service.endpoint(),
                                "30",
                                "b",
                                row.second == Second::PROCESS_CRASHED ? "crash" : "stop"};
            halvorin_test::ChildProcess child(writer);
            ASSERT_TRUE(child.started());
            ASSERT_TRUE(child.waitForExit(kDeadline));
            ASSERT_EQ(child.exitCode(), 0);
        }
        // Without firstStays, a new producer after the service is back must send both lanes;
        // otherwise the running first producer must take over the other lane.
        if (!row.firstStays) {
            first.reset();
        }
        service.setDefaultAnswer(Answer::ACCEPT);
        if (!row.firstStays) {
            first = startOn();
        }
        // Sixty records, with 10 s allowed for delivery.
        ASSERT_TRUE(service.waitForAcceptedLogs(expected.size(), std::chrono::seconds(10)));
        first.reset();
        EXPECT_EQ(Sorted(EventsOf(service.acceptedLogs())), Sorted(expected));
        // Nothing is left to send: only the journal's checkpoint and lock stay.
        EXPECT_EQ(FilesIn(dir / "logsdk"),
                  (std::set<std::string>{"client-sdk_log.dat", "client-sdk_log.dat.lock"}));
    }
}

TEST_F(LogProducerTest, AFullJournalRefusesTheNewestRecordsAndSaysHowManyOnce) {
    TraceCapture trace;
    FakeLogService service;
    service.setDefaultAnswer(Answer::SERVER_ERROR);
    log_producer_config* config = makeConfig(service);
    makePersistent(config);
    // Two segments of 256 bytes: 512 bytes, about ten of these records.
    log_producer_config_set_persistent_max_file_count(config, 2);
    log_producer_config_set_persistent_max_file_size(config, 256);
    ProducerPtr producer = start(config);
    size_t accepted = 0;
    size_t refused = 0;
    for (int i = 0; i < 20; ++i) {
        const log_producer_result result = AddEvent(producer.get(), "event-" + std::to_string(i));
        accepted += result == LOG_PRODUCER_OK ? 1 : 0;
        refused += result == LOG_PRODUCER_JOURNAL_FULL ? 1 : 0;
    }
    EXPECT_GT(accepted, 5u);
    EXPECT_EQ(accepted + refused, 20u);
    producer.reset();
    const std::vector<std::string> said = trace.containing("newest records refused");
    ASSERT_EQ(said.size(), 1u);
    // One trace line, written by destroy, naming the cause and the number refused.
    EXPECT_NE(said[0].find("was full"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(": " + std::to_string(refused) + " newest"), std::string::npos)
        << said[0];

    // The next run sends what was kept, and nothing else.
    service.setDefaultAnswer(Answer::ACCEPT);
    log_producer_config* again = makeConfig(service);
    makePersistent(again);
    producer = start(again);
    ASSERT_TRUE(service.waitForAcceptedLogs(accepted));
    producer.reset();
    // Only the records that were accepted arrive; refused ones never come back later.
    EXPECT_EQ(service.acceptedLogs().size(), accepted);
}

TEST_F(LogProducerTest, AFullDiskSendsRecordsFromMemoryAndSaysSoOnce) {
    TraceCapture trace;
    FakeLogService service;
    const fs::path disk = dir_ / "disk";
    FullDisk full(disk);
    // With no full disk available the test stops here, showing why the tmpfs could not be mounted.
    ASSERT_TRUE(full.isFull()) << full.mountError();
    log_producer_config* config = makeConfig(service);
    makePersistent(config, (disk / "logsdk").string() + "\\client-sdk_log.dat");
    // Batches of three; every record must still be accepted and sent from memory when the journal
    // cannot write.
    log_producer_config_set_packet_log_count(config, 3);
    ProducerPtr producer = start(config);
    ASSERT_TRUE(producer);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back("event-" + std::to_string(i));
        ASSERT_EQ(AddEvent(producer.get(), names.back()), LOG_PRODUCER_OK);
    }
    ASSERT_TRUE(service.waitForAcceptedLogs(names.size()));
    producer.reset();
    EXPECT_EQ(EventsOf(service.acceptedLogs()), names);
    // Once, with the cause: the full tmpfs, or the file size limit instead.
    const std::vector<std::string> said = trace.containing("kept in memory");
    ASSERT_EQ(said.size(), 1u);
    // The error text must be that of the set-up in use: the full tmpfs, or the file size limit.
    EXPECT_NE(
        said[0].find(full.mountError().empty() ? "No space left on device" : "File too large"),
        std::string::npos)
        << said[0];
}

TEST_F(LogProducerTest, RetryAfterSetsTheEarliestNextTry) {
    struct Row {
        const char* name;
        int status;
        std::string retryAfter;
        std::chrono::milliseconds least;  // between the refused send and the next
    };
    // The first request is refused with Retry-After, then the service accepts. The gap between the
    // two arrivals must be at least the least time in the row. The date row allows 1 s because
    // whole seconds are used, and an answer late in a second can leave one second less.
    const Row rows[] = {
        {"429 with seconds", 429, "1", std::chrono::seconds(1)},
        // Whole seconds: an answer late in a second may leave one second less.
        {"503 with an HTTP date", 503, "<in 2 s>", std::chrono::seconds(1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Callbacks callbacks;
        // A single scripted reply; the retry gets 200.
        ScriptedLogService service({{row.status, "Retry-After: " + row.retryAfter, nullptr}});
        ProducerPtr producer(
            create_log_producer(makeConfig(service.endpoint()), OnSendDone, OnRefresh, &callbacks));
        ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
        ASSERT_TRUE(service.waitForRequests(2));
        const auto arrivals = service.arrivals();
        const auto gap =
            std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[1] - arrivals[0]);
        EXPECT_GE(gap.count(), row.least.count());
        // Both 429 and 503 are reported as server errors.
        EXPECT_EQ(callbacks.sendsNow()[0].result, LOG_PRODUCER_SEND_SERVER_ERROR);
    }
}

TEST(ProducerTest, PauseAfterAFailureDoublesAndHonoursRetryAfterUpToItsLongest) {
    using logproducer::Producer;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Row {
        int failures;
        seconds retryAfter;  // 0: none
        milliseconds pause;
    };
    // The rows expect 500 ms doubled per failure: 1 gives 500, 3 gives 2000, and 8 would give
    // 64000, capped at 30000. A longer Retry-After takes over: 1 failure with 3 s gives 3000. With
    // 4 failures, the 4000 of doubling exceeds the 1 s asked for, and 3600 s is capped at 30000.
    const Row rows[] = {
        {1, seconds(0), milliseconds(500)},      {3, seconds(0), milliseconds(2000)},
        {8, seconds(0), milliseconds(30000)},    {40, seconds(0), milliseconds(30000)},
        {1, seconds(3), milliseconds(3000)},     {4, seconds(1), milliseconds(4000)},
        {1, seconds(3600), milliseconds(30000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.failures) + " failures, Retry-After " +
                     std::to_string(row.retryAfter.count()));
        EXPECT_EQ(Producer::PauseAfterFailure(row.failures, row.retryAfter), row.pause);
    }
}

TEST_F(LogProducerTest, ErrorMessagesNeverQuoteTheCredentials) {
    // The service echoes the credentials back in a 500 body; the reported error must keep the rest
    // of the text but neither the token nor the key id.
    const auto echo = [] { return std::string("refused: Bearer token-1 of key-id-1"); };
    ScriptedLogService service({{500, "", echo}});
    ProducerPtr producer = start(makeConfig(service.endpoint()));
    ASSERT_EQ(AddEvent(producer.get(), "one"), LOG_PRODUCER_OK);
    ASSERT_TRUE(callbacks_.waitForSends(1));
    const std::string error = callbacks_.sendsNow()[0].error;
    EXPECT_NE(error.find("refused: Bearer"), std::string::npos) << error;
    EXPECT_EQ(error.find("token-1"), std::string::npos) << error;
    EXPECT_EQ(error.find("key-id-1"), std::string::npos) << error;
}

}  // namespace
