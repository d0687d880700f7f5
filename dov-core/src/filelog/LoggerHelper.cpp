#include "filelog/LoggerHelper.h"

#include <spdlog/async.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace n11 {

namespace {

constexpr std::size_t kQueueSize = 32768;
constexpr std::size_t kWriterThreads = 1;
constexpr std::chrono::seconds kFlushPeriod(3);
const char kEndOfLog[] = "End of log.";

// Serialises the check for a logger with its creation, so that two owners
// never both create one name.
std::mutex& creationMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool LoggerHelper::Create(const std::string& name, const std::string& file,
                          const std::string& levelName, std::size_t maxSize, std::size_t maxFiles) {
    if (destroyed_ || name.empty() || file.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(creationMutex());
    if (spdlog::get(name)) {
        return true;
    }
    try {
        if (!spdlog::thread_pool()) {
            spdlog::init_thread_pool(kQueueSize, kWriterThreads);
        }
        auto logger = spdlog::create_async<spdlog::sinks::rotating_file_sink_mt>(
            name, file, maxSize, maxFiles, false);
        // The line is the finished text alone; CR LF on every platform.
        logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%v", spdlog::pattern_time_type::local, "\r\n"));
        logger->set_level(LevelFromName(levelName));
        spdlog::flush_every(kFlushPeriod);
        return true;
    } catch (const std::exception&) {
        // The file cannot be opened (or the name was taken meanwhile); the
        // caller drops the record and tries again with the next one.
        return false;
    }
}

bool LoggerHelper::Log(const std::string& name, int level, const std::string& tag,
                       const std::string& text) {
    // Indexed by timber::Level; keep in step with it.
    static const spdlog::level::level_enum kLevels[] = {
        spdlog::level::off,  spdlog::level::trace, spdlog::level::debug,    spdlog::level::info,
        spdlog::level::warn, spdlog::level::err,   spdlog::level::critical, spdlog::level::critical,
    };
    if (destroyed_ || name.empty() || level < 1 || level > 7) {
        return false;
    }
    const auto logger = spdlog::get(name);
    if (!logger) {
        return false;
    }
    // A string view is logged as it is, never read as a format.
    logger->log(kLevels[level], spdlog::string_view_t(text.data(), text.size()));
    return true;
}

void LoggerHelper::Destroy() {
    if (destroyed_.exchange(true)) {
        return;
    }
    try {
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) {
            // The back end's own console logger has no name; our files all do.
            if (!logger->name().empty()) {
                logger->log(spdlog::level::info, spdlog::string_view_t(kEndOfLog));
            }
        });
        // Stops the flusher and drops every logger; releasing the queue's
        // thread writes the records still queued and closes the files.
        spdlog::shutdown();
    } catch (const std::exception&) {
        // Nothing is left to report to.
    }
}

spdlog::level::level_enum LoggerHelper::LevelFromName(const std::string& name) {
    struct Entry {
        const char* name;
        spdlog::level::level_enum level;
    };
    static const Entry kTable[] = {
        {"verbose", spdlog::level::trace},   {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},       {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},       {"fatal", spdlog::level::critical},
        {"assert", spdlog::level::critical},
    };
    for (const Entry& entry : kTable) {
        if (name == entry.name) {
            return entry.level;
        }
    }
    return spdlog::level::info;
}

}  // namespace n11
