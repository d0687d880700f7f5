// Every TLS client of the system (the REST client, the log-service producer,
// the HTTP manager and the downloader) trusts the same store: the system's
// authorities and those of the machine's "ca_file" setting.
#include "tlstrust/TrustStore.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "downloader/Downloader.h"
#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TempDir.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpRequest.h"
#include "httpmanager/core/HttpResponse.h"
#include "log_producer.h"
#include "restclient/Connection.h"
#include "standin/machine.h"

namespace {

// Bounds the waits on the downloader's future and the producer's callback, so a hung client fails
// the test instead of blocking it.
constexpr auto kDeadline = std::chrono::seconds(60);
// The body every server answers; each client check compares the fetched body with it, so a partial
// or failed fetch counts as not reached.
const char kContent[] = "the file behind TLS";

// Two test authorities, each with a certificate of 127.0.0.1 that it signed.
struct Authority {
    std::string folder;
    std::string file(const std::string& name) const {
        // Built from the source tree's root, given at compile time, so the paths don't depend on
        // the working directory.
        return std::string(HALVORIN_SOURCE_DIR) + "/" + folder + "/" + name;
    }
};
// Made one of the system's authorities below, so servers it signed must be reached in every row.
const Authority kSystemAuthority{"tests/support/data/tls"};  // plays one of the system's
// Trusted only when the "ca_file" setting names its ca.pem.
const Authority kOtherAuthority{"downloader/tests/data/tls"};

// An HTTPS server with a certificate of the authority: "/file.bin" for GET
// and HEAD, 200 to any POST.
class HttpsServer {
public:
    explicit HttpsServer(const Authority& authority)
        : server_(authority.file("server.pem").c_str(), authority.file("server.key").c_str()) {
        server_.Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kContent, "application/octet-stream");
        });
        server_.Post(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{}", "application/json");
        });
        // Built last, after both handlers are registered.
        loopback_ = std::make_unique<halvorin_test::LoopbackServer>(server_);
    }
    std::string origin() const { return loopback_->origin("https"); }

private:
    httplib::SSLServer server_;
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

// Any failure, an unverifiable certificate included, leaves the body empty and counts as not
// reached.
bool restClientReaches(const std::string& origin) {
    restclient::Connection connection(origin);
    return connection.get("/file.bin").body == kContent;
}

bool httpManagerReaches(const std::string& origin) {
    httpmgr::HttpClientCurl client;
    const auto response = client.runSync(
        std::make_shared<httpmgr::HttpRequest>(httpmgr::kMethodGet, origin, "/file.bin", ""));
    return response->status() == 200L && response->body() == kContent;
}

bool downloaderReaches(const std::string& origin) {
    halvorin_test::TempDir dir("tlstrust");
    const std::string target = (dir / "file.bin").string();
    DOWNLOADER::Downloader downloader;
    auto result = downloader.start(origin + "/file.bin", target, nullptr, nullptr, nullptr);
    // A download not done within the deadline counts as not reached; get is called only once the
    // future is ready.
    return result.wait_for(kDeadline) == std::future_status::ready &&
           result.get() == DOWNLOADER::SUCCESSED && halvorin_test::ReadFile(target) == kContent;
}

// The outcome of the producer's first send.
struct SendOutcome {
    std::mutex mutex;
    std::condition_variable done;
    bool sent = false;
    log_producer_result result = LOG_PRODUCER_OK;
};

bool logProducerReaches(const std::string& origin) {
    log_producer_env_init();
    log_producer_config* config = create_log_producer_config();
    log_producer_config_set_endpoint(config, origin.c_str());
    log_producer_config_set_project(config, "launcher");
    log_producer_config_set_logstore(config, "client-sdk");
    log_producer_config_reset_security_token(config, "key-id", "key-secret", "token");
    log_producer_config_set_packet_timeout(config, 10);
    SendOutcome outcome;
    const auto onSent = [](const char*, log_producer_result result, size_t, size_t, const char*,
                           const char*, void* user) {
        auto* outcome = static_cast<SendOutcome*>(user);
        std::lock_guard<std::mutex> lock(outcome->mutex);
        // Only the first send counts; later callbacks still notify but keep the first result.
        if (!outcome->sent) {
            outcome->sent = true;
            outcome->result = result;
        }
        outcome->done.notify_all();
    };
    // outcome lives in this frame, which outlasts the producer because destroy_log_producer runs
    // before returning.
    log_producer* producer = create_log_producer(config, onSent, nullptr, &outcome);
    bool reached = false;
    if (log_producer_client_add_log(get_log_producer_client(producer), 2, "event", "start") ==
        LOG_PRODUCER_OK) {
        std::unique_lock<std::mutex> lock(outcome.mutex);
        // False when the deadline passes without a send, and also when the first send reported a
        // failure.
        reached = outcome.done.wait_for(lock, kDeadline, [&] { return outcome.sent; }) &&
                  outcome.result == LOG_PRODUCER_OK;
    }
    destroy_log_producer(producer);
    return reached;
}

TEST(TrustStoreTest, EveryClientTrustsTheSystemAndTheMachinesCaFile) {
    // Set before any server or client starts and restored at the end of the test.
    tlstrust::SetSystemStoreForTesting(kSystemAuthority.file("ca.pem"));
    HttpsServer systemSigned(kSystemAuthority);
    HttpsServer otherSigned(kOtherAuthority);
    struct Client {
        const char* name;
        std::function<bool(const std::string& origin)> reaches;
    };
    const Client clients[] = {
        {"REST client", restClientReaches},
        {"HTTP manager", httpManagerReaches},
        {"downloader", downloaderReaches},
        {"log producer", logProducerReaches},
    };
    struct Row {
        const char* name;
        std::string caFile;
        bool reachesOther;
    };
    const Row rows[] = {
        {"no CA file", "", false},
        {"the other authority's file", kOtherAuthority.file("ca.pem"), true},
        {"a file that cannot be read", kOtherAuthority.file("missing.pem"), false},
    };
    for (const Client& client : clients) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(client.name) + ", " + row.name);
            // Changed between requests without recreating the servers; the REST client reads the
            // setting at each request, so each row's value reaches the next transfer.
            standin::SetMachineSettingForTesting("ca_file", row.caFile);
            EXPECT_TRUE(client.reaches(systemSigned.origin()));
            // Only a readable CA file of the other authority lets its server be reached; an
            // unreadable file adds nothing, and the system's authorities still reach the first
            // server.
            EXPECT_EQ(client.reaches(otherSigned.origin()), row.reachesOther);
        }
    }
    // Both settings hold for the rest of the process, so they are reset for later tests.
    standin::SetMachineSettingForTesting("ca_file", "");
    tlstrust::SetSystemStoreForTesting("");
}

}  // namespace
