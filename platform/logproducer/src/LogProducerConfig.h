// The producer's configuration behind the C handle log_producer_config.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace logproducer {

// Where and as whom a batch goes, taken from the configuration as a send starts.
struct Destination {
    std::string endpoint;
    bool usingHttp = false;
    std::string project;
    std::string logstore;
    std::string topic;
    std::string source;
    std::vector<std::pair<std::string, std::string>> tags;
    std::string accessKeyId;
    std::string securityToken;
};

// The settings read once, when a producer starts.
struct Settings {
    size_t packetLogBytes = 1024 * 1024;
    size_t packetLogCount = 1024;
    int packetTimeoutMs = 3000;
    size_t maxBufferLimit = 64 * 1024 * 1024;
    int sendThreadCount = 1;
    bool persistent = false;
    bool persistentForceFlush = false;
    size_t persistentMaxFileCount = 10;
    size_t persistentMaxFileSize = 1024 * 1024;
    size_t persistentMaxLogCount = 65536;
    std::string persistentFilePath;
};

}  // namespace logproducer

// Every member is guarded by `mutex`: the setters run on the caller's thread
// and, through the token-refresh function, on the producer's sender threads.
struct log_producer_config {
    mutable PULIB::Mutex mutex;
    logproducer::Destination destination GUARDED_BY(mutex);
    std::string accessKeySecret GUARDED_BY(mutex);  // kept, never sent or written
    logproducer::Settings settings GUARDED_BY(mutex);

    logproducer::Destination destinationNow() const {
        PULIB::MutexLock lock(mutex);
        return destination;
    }
    logproducer::Settings settingsNow() const {
        PULIB::MutexLock lock(mutex);
        return settings;
    }
};
