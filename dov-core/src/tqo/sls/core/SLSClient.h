// One log-service producer writing to one logstore.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tqo/sls/core/DataSpec.h"

// The producer's handles (log_producer.h).
struct log_producer;
struct log_producer_client;
struct log_producer_config;

namespace tqo {
namespace sls {

struct SLSConf;

// For tests only: with this environment variable set to "1", a log-service
// endpoint that the credentials name as "http://..." is used as it is.
// Otherwise it is reached over https, as every send carries the security token.
inline constexpr char kPlainHttpVariable[] = "HALVORIN_LOG_SERVICE_HTTP";

// One analytics event as the event handler takes it.
struct SLSEventVO {
    std::string seq_id;
    std::string event_time;
    std::string event_name;
    std::string custom_content;
};

// One leveled log line as the log handler takes it.
struct SLSLogVO {
    std::string seq_id;
    std::string event_time;
    std::string event_name;
    std::string custom_content;
    std::string log_level;
};

// A log-service client: it configures one producer (logstore, destination
// placeholders, topic, source, the 28 tags, batching and persistence),
// answers the producer's token refresh with the credential exchange, logs
// every send and turns each event into one log record of ten fields.
//
// Kinds: 1 "client_sdk_error" (logstore from the credentials'
// sdk_error_logstore), 2 "client-sdk" (from their logstore), 3 "client-<game
// id>" (kept). The reporter creates clients with std::make_shared, runs
// InitHandler, sets kind, logstore, identity, settings and file, then
// InitClient; it calls ev from its reports and destroy at shut-down, never at
// the same time. The producer's callbacks run on its own threads. The client
// holds the identity and the settings only weakly.
class SLSClient : public std::enable_shared_from_this<SLSClient> {
public:
    static constexpr int32_t kKindSdkError = 1;
    static constexpr int32_t kKindEvents = 2;
    static constexpr int32_t kKindGame = 3;

    SLSClient() = default;
    // Runs destroy.
    ~SLSClient();
    SLSClient(const SLSClient&) = delete;
    SLSClient& operator=(const SLSClient&) = delete;

    // Starts the producer's environment; false ("alilog init error %d") when
    // it does not start.
    [[nodiscard]] static bool load();

    // Installs the event and log handlers (they hold this client weakly).
    void InitHandler();
    void setLogstore(std::string logstore);
    void setPersistentFilePath(std::string path);
    void setDataSpec(std::shared_ptr<DataSpec> dataSpec);
    void setConf(std::shared_ptr<SLSConf> conf);

    // Creates the producer, once per client; a failure is logged and leaves
    // the client without one (its events are then lost).
    void InitClient();

    // Sends one event as one record (name and content with line breaks and
    // tabs, raw or escaped, made blanks); always true. A record the producer
    // refuses is logged ("add log error %d") and lost.
    bool ev(const std::string& name, const std::string& content);

    // Empties the handlers and destroys the producer (it sends what it can
    // for a moment, the journal keeps the rest).
    void destroy();

    [[nodiscard]] bool hasProducer() const { return producer_ != nullptr; }

    // Assigned by the reporter.
    std::optional<int32_t> kind;

private:
    static void onSendDone(const char* configName, int result, size_t logBytes,
                           size_t compressedBytes, const char* requestId, const char* errorMessage,
                           void* user);
    static void onTokenRefresh(log_producer_config* config, void* user);
    // The common block of the identity; empty when the identity is gone.
    [[nodiscard]] DataSpecCommon commonBlock() const;

    std::weak_ptr<DataSpec> dataSpec_;
    std::weak_ptr<SLSConf> conf_;
    std::optional<std::string> logstore_;
    std::optional<std::string> persistentFilePath_ = std::string();
    log_producer* producer_ = nullptr;
    log_producer_client* client_ = nullptr;
    std::function<int(SLSLogVO)> logHandler_;
    std::function<int(SLSEventVO)> eventHandler_;
};

}  // namespace sls
}  // namespace tqo
