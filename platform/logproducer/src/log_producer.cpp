// The C functions of log_producer.h over logproducer::Producer. No exception
// leaves them.
#include "log_producer.h"

#include <curl/curl.h>

#include <cstdarg>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LogProducerConfig.h"
#include "Producer.h"
#include "Trace.h"

// Points at the producer that the enclosing log_producer owns. It stays null only until
// create_log_producer sets it.
struct log_producer_client {
    logproducer::Producer* producer = nullptr;
};

// Members go in reverse order: the producer stops before its configuration.
struct log_producer {
    std::unique_ptr<log_producer_config> config;
    std::unique_ptr<logproducer::Producer> producer;
    // The client lives inside the log_producer, so the pointer that get_log_producer_client
    // returns is valid until destroy_log_producer.
    log_producer_client client;
};

namespace {

// log_producer_env_init and log_producer_env_destroy only track a flag under this mutex; the
// libcurl set-up itself happens once, in NetworkInit.
std::mutex gEnvironmentMutex;
bool gEnvironmentStarted = false;  // guarded by gEnvironmentMutex
int gEnvironmentResult = 0;        // guarded by gEnvironmentMutex

// libcurl's global set-up, once per process. It is never undone: other
// producers and other libcurl users of the process may still be running.
int NetworkInit() {
    // A function-local static is initialized once even with concurrent callers. curl_global_init
    // therefore runs once, and its result is returned on every later call, including calls after
    // log_producer_env_destroy.
    static const int result = static_cast<int>(curl_global_init(CURL_GLOBAL_DEFAULT));
    return result;
}

// A null C string becomes empty, so a null argument clears a setting rather than failing.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

template <typename Change>
void Update(log_producer_config* config, Change change) {
    // A null configuration is ignored. Every change runs under the configuration's own mutex.
    if (config == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(config->mutex);
    change(*config);
}

template <typename Number, typename Value>
void SetPositive(log_producer_config* config, Value number, Number logproducer::Settings::*field) {
    // Zero and negative values are ignored and the earlier setting stays: set_packet_log_count(c,
    // 0) changes nothing, while 100 sets 100.
    if (number <= 0) {
        return;
    }
    Update(config,
           [&](log_producer_config& c) { c.settings.*field = static_cast<Number>(number); });
}

template <typename Value>
void SetFlag(log_producer_config* config, Value on, bool logproducer::Settings::*field) {
    // Any nonzero value turns the flag on.
    Update(config, [&](log_producer_config& c) { c.settings.*field = on != 0; });
}

}  // namespace

int log_producer_env_init(void) {
    std::lock_guard<std::mutex> lock(gEnvironmentMutex);
    if (!gEnvironmentStarted) {
        gEnvironmentResult = NetworkInit();
        gEnvironmentStarted = true;
    }
    return gEnvironmentResult;
}

void log_producer_env_destroy(void) {
    std::lock_guard<std::mutex> lock(gEnvironmentMutex);
    gEnvironmentStarted = false;
}

log_producer_config* create_log_producer_config(void) {
    try {
        // Only a failed allocation is caught; it returns null.
        return new log_producer_config;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void log_producer_config_set_logstore(log_producer_config* config, const char* logstore) {
    Update(config, [&](log_producer_config& c) { c.destination.logstore = Text(logstore); });
}

void log_producer_config_set_endpoint(log_producer_config* config, const char* endpoint) {
    Update(config, [&](log_producer_config& c) { c.destination.endpoint = Text(endpoint); });
}

void log_producer_config_set_project(log_producer_config* config, const char* project) {
    Update(config, [&](log_producer_config& c) { c.destination.project = Text(project); });
}

void log_producer_config_set_topic(log_producer_config* config, const char* topic) {
    Update(config, [&](log_producer_config& c) { c.destination.topic = Text(topic); });
}

void log_producer_config_set_source(log_producer_config* config, const char* source) {
    Update(config, [&](log_producer_config& c) { c.destination.source = Text(source); });
}

void log_producer_config_add_tag(log_producer_config* config, const char* key, const char* value) {
    Update(config, [&](log_producer_config& c) {
        const std::string name = Text(key);
        // A key already present gets the new value in its old place, so keys stay unique and tags
        // keep the order in which they were first added.
        for (auto& tag : c.destination.tags) {
            if (tag.first == name) {
                tag.second = Text(value);
                return;
            }
        }
        c.destination.tags.emplace_back(name, Text(value));
    });
}

void log_producer_config_reset_security_token(log_producer_config* config,
                                              const char* access_key_id,
                                              const char* access_key_secret,
                                              const char* security_token) {
    // The three values change together under one lock. A null token leaves the token empty, and
    // the producer then refreshes before a send.
    Update(config, [&](log_producer_config& c) {
        c.destination.accessKeyId = Text(access_key_id);
        c.accessKeySecret = Text(access_key_secret);
        c.destination.securityToken = Text(security_token);
    });
}

void log_producer_config_set_persistent_file_path(log_producer_config* config, const char* path) {
    Update(config, [&](log_producer_config& c) { c.settings.persistentFilePath = Text(path); });
}

void log_producer_config_set_using_http(log_producer_config* config, int32_t on) {
    Update(config, [&](log_producer_config& c) { c.destination.usingHttp = on != 0; });
}

void log_producer_config_set_packet_log_bytes(log_producer_config* config, int32_t bytes) {
    SetPositive(config, bytes, &logproducer::Settings::packetLogBytes);
}

void log_producer_config_set_packet_log_count(log_producer_config* config, int32_t count) {
    SetPositive(config, count, &logproducer::Settings::packetLogCount);
}

void log_producer_config_set_packet_timeout(log_producer_config* config, int32_t milliseconds) {
    SetPositive(config, milliseconds, &logproducer::Settings::packetTimeoutMs);
}

void log_producer_config_set_max_buffer_limit(log_producer_config* config, int64_t bytes) {
    SetPositive(config, bytes, &logproducer::Settings::maxBufferLimit);
}

void log_producer_config_set_send_thread_count(log_producer_config* config, int32_t count) {
    SetPositive(config, count, &logproducer::Settings::sendThreadCount);
}

void log_producer_config_set_persistent(log_producer_config* config, int32_t on) {
    SetFlag(config, on, &logproducer::Settings::persistent);
}

void log_producer_config_set_persistent_force_flush(log_producer_config* config, int32_t on) {
    SetFlag(config, on, &logproducer::Settings::persistentForceFlush);
}

void log_producer_config_set_persistent_max_file_count(log_producer_config* config, int32_t count) {
    SetPositive(config, count, &logproducer::Settings::persistentMaxFileCount);
}

void log_producer_config_set_persistent_max_file_size(log_producer_config* config, int32_t bytes) {
    SetPositive(config, bytes, &logproducer::Settings::persistentMaxFileSize);
}

void log_producer_config_set_persistent_max_log_count(log_producer_config* config, int32_t count) {
    SetPositive(config, count, &logproducer::Settings::persistentMaxLogCount);
}

log_producer* create_log_producer(log_producer_config* config,
                                  log_producer_send_done_function send_done,
                                  log_producer_token_refresh_function refresh, void* user_param) {
    // Ownership is taken at once: every path that returns null frees the configuration, so the
    // caller must not use it after this call, whatever the result.
    std::unique_ptr<log_producer_config> owned(config);
    if (!owned) {
        return nullptr;
    }
    // libcurl is set up here too, so a producer works without log_producer_env_init. Because the
    // result is cached, a failed set-up stays failed for the process.
    if (NetworkInit() != 0) {
        logproducer::Trace("the network library cannot start");
        return nullptr;
    }
    try {
        auto producer = std::make_unique<log_producer>();
        producer->config = std::move(owned);
        // The producer is built after the configuration has moved into the log_producer, so the
        // reference it keeps is to a member destroyed after it.
        producer->producer = std::make_unique<logproducer::Producer>(*producer->config, send_done,
                                                                     refresh, user_param);
        producer->client.producer = producer->producer.get();
        // If start throws, the unique_ptr deletes the half-started producer on the way out, and
        // its destructor joins the threads already running.
        producer->producer->start();
        return producer.release();
    } catch (const std::exception& error) {
        logproducer::Trace("cannot start a producer: %s", error.what());
        return nullptr;
    }
}

log_producer_client* get_log_producer_client(log_producer* producer) {
    return producer != nullptr ? &producer->client : nullptr;
}

// Deleting null does nothing. Otherwise the producer is destroyed, joining its threads, before the
// configuration is freed.
void destroy_log_producer(log_producer* producer) { delete producer; }

log_producer_result log_producer_client_add_log(log_producer_client* client, int32_t count, ...) {
    // count is the number of strings that follow and must be positive and even; count 3 is refused
    // before any va_arg.
    if (client == nullptr || client->producer == nullptr || count <= 0 || count % 2 != 0) {
        return LOG_PRODUCER_INVALID;
    }
    try {
        // The pointers first, so that nothing can throw between va_start and va_end.
        std::vector<const char*> given(static_cast<size_t>(count));
        va_list arguments;
        va_start(arguments, count);
        for (const char*& text : given) {
            // Every argument is read as const char*, so the caller must pass exactly count of
            // them.
            text = va_arg(arguments, const char*);
        }
        va_end(arguments);
        std::vector<std::string> texts;
        texts.reserve(given.size());
        for (size_t i = 0; i < given.size(); ++i) {
            // Keys, at even indices, must be non-null and non-empty, while a null value becomes
            // "". For example, "k", "v", "n", NULL gives {"k", "v", "n", ""}, and a NULL key
            // returns LOG_PRODUCER_INVALID.
            if (i % 2 == 0 && (given[i] == nullptr || *given[i] == '\0')) {
                return LOG_PRODUCER_INVALID;
            }
            texts.emplace_back(Text(given[i]));
        }
        return client->producer->add(std::move(texts));
    } catch (const std::exception&) {
        return LOG_PRODUCER_BUFFER_FULL;  // out of memory
    }
}
