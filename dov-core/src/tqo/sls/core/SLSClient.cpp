/*
 * Wraps one log producer and feeds it analytics events. InitClient builds the producer's
 * configuration from the logstore, the identity's topic, source and tags, fixed batching and
 * persistence limits and placeholder destination values. InitHandler must run before any event can
 * reach the producer. ev stamps each event with an id and a time, turns line breaks into blanks
 * and hands it to the event handler, which expands the identity's common block into one record.
 * The producer's token-refresh callback asks the process-wide SLSClientAuth for credentials and
 * writes logstore, endpoint, project and token back, choosing by the kind carried in the user
 * pointer.
 */
#include "tqo/sls/core/SLSClient.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "filelog/Timber.h"
#include "json/JsonUtils.h"
#include "log_producer.h"
#include "tqo/sls/core/SLSClientAuth.h"
#include "utils/Device.h"
#include "utils/Text.h"

namespace tqo {
namespace sls {

namespace {

constexpr int32_t kPacketLogBytes = 1048576;
constexpr int32_t kPacketLogCount = 1024;
constexpr int32_t kPacketTimeoutMs = 3000;
constexpr int64_t kMaxBufferLimit = 67108864;
constexpr int32_t kSendThreadCount = 1;
constexpr int32_t kPersistentMaxFileCount = 10;
constexpr int32_t kPersistentMaxFileSize = 1048576;
constexpr int32_t kPersistentMaxLogCount = 65536;
// The result for a record that reaches no producer.
constexpr int kNoClient = 1;

// Makes every line break and tab a blank, raw ones and the JSON escapes
// "\n" and "\t" alike, leaving an escaped backslash ("\\") whole:
//   {"a":"x\ny"}    => {"a":"x y"}
//   {"p":"C:\\new"} => {"p":"C:\\new"}
void FlattenLineBreaks(std::string& text) {
    std::string result;
    result.reserve(text.size());
    // An escaped backslash is copied as a pair and both characters are skipped, so in C:\\new the
    // backslash before n is never read as the start of a \n escape.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone backslash at the very end has no next character and is copied unchanged.
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't') {
                result += ' ';
                ++i;
                continue;
            }
            if (next == '\\') {
                result += "\\\\";
                ++i;
                continue;
            }
        }
        result += (c == '\n' || c == '\t') ? ' ' : c;
    }
    text.swap(result);
}

// The endpoint to hand the producer for the one the credentials name: plain
// http becomes https unless kPlainHttpVariable allows it.
//   "http://logs.example.com"  => "https://logs.example.com"
//   "HTTP://127.0.0.1:8080"    => "https://127.0.0.1:8080"
//   "logs.example.com"         => "logs.example.com" (the producer takes https)
//   "https://logs.example.com" => "https://logs.example.com"
std::string SecureEndpoint(const std::string& endpoint) {
    constexpr char kPlainScheme[] = "http://";
    constexpr size_t kPlainSchemeLength = sizeof(kPlainScheme) - 1;
    const size_t start = endpoint.find_first_not_of(" \t\r\n");
    // Text shorter than the seven characters of the scheme cannot start with it and is returned as
    // it is.
    if (start == std::string::npos || endpoint.size() - start < kPlainSchemeLength) {
        return endpoint;
    }
    for (size_t i = 0; i < kPlainSchemeLength; ++i) {
        // The comparison ignores case, and converting to unsigned char keeps std::tolower defined
        // for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(endpoint[start + i])) != kPlainScheme[i]) {
            return endpoint;
        }
    }
    const char* allowed = std::getenv(kPlainHttpVariable);
    // Only the exact value "1" keeps plain http; any other value still gets the https rewrite.
    if (allowed != nullptr && std::string(allowed) == "1") {
        return endpoint;
    }
    const std::string secure = "https://" + endpoint.substr(start + kPlainSchemeLength);
    TIMBER_LOG(timber::Warn, "the log-service endpoint %s is reached over https: %s",
               endpoint.c_str(), secure.c_str());
    return secure;
}

// Recovers the integer that InitClient packed into the producer's user pointer.
int32_t KindOf(void* user) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(user)); }

}  // namespace

SLSClient::~SLSClient() { destroy(); }

bool SLSClient::load() {
    const int result = log_producer_env_init();
    if (result != LOG_PRODUCER_OK) {
        TIMBER_LOG(timber::Verbose, "alilog init error %d", result);
        return false;
    }
    return true;
}

void SLSClient::InitHandler() {
    // If this client is not owned by a shared_ptr here, weakSelf is empty and every later record
    // gets kNoClient.
    std::weak_ptr<SLSClient> weakSelf = weak_from_this();
    SLSClient* self = this;
    eventHandler_ = [weakSelf, self](SLSEventVO event) {
        // Holding alive keeps the client in existence for the whole call, so using the raw self
        // pointer below is tied to that lock.
        const std::shared_ptr<SLSClient> alive = weakSelf.lock();
        if (!alive) {
            return kNoClient;
        }
        // The common block is copied, so its c_str pointers stay valid until the producer call
        // returns; with the identity gone every common field is empty.
        const DataSpecCommon common = self->commonBlock();
        // 20 is the number of strings that follow: ten key and value pairs.
        return static_cast<int>(log_producer_client_add_log(
            self->client_, 20, "seq_id", event.seq_id.c_str(), "app_id", common.app_id.c_str(),
            "open_id", common.open_id.c_str(), "role_id", common.role_id.c_str(), "server_id",
            common.server_id.c_str(), "gm_openid", common.gm_openid.c_str(), "event_time",
            event.event_time.c_str(), "event_name", event.event_name.c_str(), "custom_content",
            event.custom_content.c_str(), "sdk_version", common.sdk_version.c_str()));
    };
    logHandler_ = [weakSelf, self](SLSLogVO line) {
        const std::shared_ptr<SLSClient> alive = weakSelf.lock();
        if (!alive) {
            return kNoClient;
        }
        const DataSpecCommon common = self->commonBlock();
        // 24 is the number of strings that follow: twelve key and value pairs, env_id and
        // log_level added to the event's ten.
        return static_cast<int>(log_producer_client_add_log(
            self->client_, 24, "seq_id", line.seq_id.c_str(), "app_id", common.app_id.c_str(),
            "open_id", common.open_id.c_str(), "role_id", common.role_id.c_str(), "server_id",
            common.server_id.c_str(), "gm_openid", common.gm_openid.c_str(), "env_id",
            common.env_id.c_str(), "sdk_version", common.sdk_version.c_str(), "event_time",
            line.event_time.c_str(), "event_name", line.event_name.c_str(), "custom_content",
            line.custom_content.c_str(), "log_level", line.log_level.c_str()));
    };
}

void SLSClient::setLogstore(std::string logstore) { logstore_ = std::move(logstore); }

void SLSClient::setPersistentFilePath(std::string path) { persistentFilePath_ = std::move(path); }

void SLSClient::setDataSpec(std::shared_ptr<DataSpec> dataSpec) { dataSpec_ = dataSpec; }

void SLSClient::setConf(std::shared_ptr<SLSConf> conf) { conf_ = conf; }

DataSpecCommon SLSClient::commonBlock() const {
    const std::shared_ptr<DataSpec> dataSpec = dataSpec_.lock();
    return dataSpec ? dataSpec->common : DataSpecCommon();
}

void SLSClient::InitClient() {
    // Once a producer exists, later calls change nothing, so setters called after a successful
    // InitClient have no effect on it.
    if (client_ != nullptr) {
        return;
    }
    log_producer_config* config = create_log_producer_config();
    const std::string logstore = logstore_.value_or(std::string());
    log_producer_config_set_logstore(config, logstore.c_str());
    // Placeholders until the first credentials name the destination.
    log_producer_config_set_endpoint(config, "http://fake");
    log_producer_config_set_project(config, "fake");
    log_producer_config_reset_security_token(config, "", "", "");
    // Every send carries the security token: a destination named without a
    // scheme is reached over TLS, never in clear text.
    log_producer_config_set_using_http(config, 0);
    TIMBER_LOG(timber::Verbose, "log_config_pre: logstore=%s", logstore.c_str());

    const std::shared_ptr<DataSpec> dataSpec = dataSpec_.lock();
    json spec;
    // The identity is turned into JSON so that topic, source and tags can be read by name; without
    // an identity a default DataSpec is used.
    static_cast<void>(model_to_json(spec, dataSpec ? *dataSpec : DataSpec()));
    // A missing member or a non-string value throws; the error is logged and configuration goes
    // on. Values set before the failing one stay, so a bad tag keeps topic, source and the tags
    // already added.
    try {
        log_producer_config_set_topic(config, spec.at("topic").get<std::string>().c_str());
        log_producer_config_set_source(config, spec.at("source").get<std::string>().c_str());
        const json& tags = spec.at("tags");
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            log_producer_config_add_tag(config, it.key().c_str(),
                                        it.value().get<std::string>().c_str());
        }
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s", e.what());
    }

    log_producer_config_set_packet_log_bytes(config, kPacketLogBytes);
    log_producer_config_set_packet_log_count(config, kPacketLogCount);
    log_producer_config_set_packet_timeout(config, kPacketTimeoutMs);
    log_producer_config_set_max_buffer_limit(config, kMaxBufferLimit);
    log_producer_config_set_send_thread_count(config, kSendThreadCount);
    log_producer_config_set_persistent(config, 1);
    log_producer_config_set_persistent_file_path(
        config, persistentFilePath_.value_or(std::string()).c_str());
    log_producer_config_set_persistent_force_flush(config, 1);
    log_producer_config_set_persistent_max_file_count(config, kPersistentMaxFileCount);
    log_producer_config_set_persistent_max_file_size(config, kPersistentMaxFileSize);
    log_producer_config_set_persistent_max_log_count(config, kPersistentMaxLogCount);

    // An unset kind is packed as 0, which matches no known kind: token refresh then leaves the
    // logstore alone and sets an empty project.
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(kind.value_or(0)));
    // The producer owns the configuration from here on, also when it fails.
    log_producer* producer =
        create_log_producer(config, &SLSClient::onSendDone, &SLSClient::onTokenRefresh, user);
    // producer_ and client_ stay null on either failure, so a later InitClient tries again.
    if (producer == nullptr) {
        TIMBER_LOG(timber::Debug, "create log producer by config fail");
        return;
    }
    log_producer_client* client = get_log_producer_client(producer);
    if (client == nullptr) {
        TIMBER_LOG(timber::Debug, "create log producer client by config fail");
        destroy_log_producer(producer);
        return;
    }
    // Both fields are set only together, so hasProducer being true means client_ is usable too.
    producer_ = producer;
    client_ = client;
}

bool SLSClient::ev(const std::string& name, const std::string& content) {
    SLSEventVO event;
    event.event_name = name;
    event.custom_content = content;
    // A failed id generation leaves seq_id empty rather than partly written.
    if (!n11::CreateGuidText(event.seq_id)) {
        event.seq_id.clear();
    }
    event.event_time = n11::FormatDateTime();
    FlattenLineBreaks(event.event_name);
    FlattenLineBreaks(event.custom_content);
    // Without a handler (InitHandler not run, or after destroy) the result is kNoClient and is
    // logged as "add log error 1".
    const int result = eventHandler_ ? eventHandler_(std::move(event)) : kNoClient;
    if (result != LOG_PRODUCER_OK) {
        TIMBER_LOG(timber::Debug, "add log error %d", result);
    }
    return true;
}

void SLSClient::destroy() {
    // Clearing the handlers first means a later ev gets kNoClient instead of reaching a client
    // pointer that is about to be destroyed.
    logHandler_ = nullptr;
    eventHandler_ = nullptr;
    // A second destroy, or the destructor after destroy, finds producer_ null and does nothing.
    if (producer_ != nullptr) {
        destroy_log_producer(producer_);
        log_producer_env_destroy();
        producer_ = nullptr;
        client_ = nullptr;
    }
}

void SLSClient::onSendDone(const char* configName, int result, size_t logBytes,
                           size_t compressedBytes, const char* requestId, const char* errorMessage,
                           void*) {
    // Null texts are replaced by "" because passing null to %s is undefined.
    const char* name = configName != nullptr ? configName : "";
    const char* id = requestId != nullptr ? requestId : "";
    if (result == LOG_PRODUCER_OK) {
        TIMBER_LOG(timber::Debug,
                   "send success, config : %s, result : %d, log bytes : %d, compressed bytes : "
                   "%d, request id : %s",
                   name, result, static_cast<int>(logBytes), static_cast<int>(compressedBytes), id);
    } else {
        TIMBER_LOG(timber::Debug,
                   "send fail, config : %s, result : %d, log bytes : %d, compressed bytes : %d, "
                   "request id : %s, error message : %s",
                   name, result, static_cast<int>(logBytes), static_cast<int>(compressedBytes), id,
                   errorMessage != nullptr ? errorMessage : "");
    }
}

void SLSClient::onTokenRefresh(log_producer_config* config, void* user) {
    // A C callback of the producer: nothing may leave it.
    try {
        const std::shared_ptr<SLSClientAuth> auth = SLSClientAuth::instance();
        if (!auth) {
            return;
        }
        // The kind comes from the user pointer because this static callback has no client object.
        const int32_t kind = KindOf(user);
        // auth calls the callback on this thread before returning, so config is still the
        // producer's own; when auth calls nothing, the configuration keeps its earlier values.
        auth->auth([config, kind](bool ok, SLSAuthRes result) {
            if (!ok) {
                TIMBER_LOG(timber::Verbose, "SLSClientAuth auth not ok");
                return;
            }
            const std::string* logstore = nullptr;
            // Kind 3 keeps the logstore set in InitClient, and an empty logstore in the answer
            // also leaves the current one unchanged.
            if (kind == kKindSdkError) {
                logstore = &result.sdk_error_logstore;
            } else if (kind == kKindEvents) {
                logstore = &result.logstore;
            }
            if (logstore != nullptr && !logstore->empty()) {
                log_producer_config_set_logstore(config, logstore->c_str());
            }
            log_producer_config_set_endpoint(config, SecureEndpoint(result.endpoint).c_str());
            // Any kind other than the three known ones, including 0 from an unset kind, gets an
            // empty project.
            const bool knownKind =
                kind == kKindSdkError || kind == kKindEvents || kind == kKindGame;
            log_producer_config_set_project(config, knownKind ? result.project.c_str() : "");
            // The token is replaced last, after logstore, endpoint and project already name the
            // new destination.
            log_producer_config_reset_security_token(config, result.access_key_id.c_str(),
                                                     result.access_key_secret.c_str(),
                                                     result.security_token.c_str());
        });
    } catch (const json::exception& e) {
        // What the JSON library says may quote the credential answer.
        TIMBER_LOG(timber::Error, "%s", n11::JsonErrorText(e).c_str());
    } catch (const std::exception& e) {
        // Any other standard exception is only logged, because the producer's C code cannot handle
        // it.
        TIMBER_LOG(timber::Error, "%s", e.what());
    }
}

}  // namespace sls
}  // namespace tqo
