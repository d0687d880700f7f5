// The owner's handle on the asynchronous rotating file back end.
#pragma once

#include <spdlog/common.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace n11 {

// Creates, feeds and shuts down the back end's asynchronous, size-rotated file
// loggers, which it addresses by name through the back end's registry (it keeps
// no logger pointer). All loggers share one queue of 32,768 records and one
// writer thread; a full queue blocks the logging thread. Files are flushed
// every 3 seconds and lines end with CR LF.
//
// Once Destroy has run, this object creates and writes nothing more. The back
// end is process-wide: Destroy shuts it down for every logger. Safe from any
// thread; the owner serialises Create, Log and Destroy (the log registry's lock).
class LoggerHelper {
public:
    LoggerHelper() = default;
    LoggerHelper(const LoggerHelper&) = delete;
    LoggerHelper& operator=(const LoggerHelper&) = delete;

    // Makes sure a logger `name` writes to `file` (appending; rotated at
    // `maxSize` bytes, `maxFiles` older files kept). True when it exists,
    // whether made now or before (then nothing changes); false after Destroy,
    // for an empty name or file, or when the file cannot be opened.
    [[nodiscard]] bool Create(const std::string& name, const std::string& file,
                              const std::string& levelName, std::size_t maxSize,
                              std::size_t maxFiles);
    // Queues `text` as a finished line (braces and percent signs are written
    // as they are) at the back-end level of a timber::Level. False, and
    // nothing written, after Destroy, for an unknown logger or a level outside
    // 1 to 7. The logger's own level may still filter the line. `tag` is unused.
    [[nodiscard]] bool Log(const std::string& name, int level, const std::string& tag,
                           const std::string& text);
    // Writes "End of log." to every logger, then shuts the back end down once
    // the queued records are written. A second call does nothing.
    void Destroy();

    // "verbose", "debug", "info", "warn", "error", "fatal" and "assert" (exact
    // case); any other name is info.
    static spdlog::level::level_enum LevelFromName(const std::string& name);

private:
    std::atomic<bool> destroyed_{false};
};

}  // namespace n11
