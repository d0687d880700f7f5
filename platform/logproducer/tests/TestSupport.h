// What the producer's tests share: the files of a folder, and the producer's
// diagnostics as they are written.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "standin/machine.h"

namespace logproducer_test {

// The names of the files in `folder`.
inline std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The producer's diagnostics ("[logproducer] ..." on the debugger output)
// while the object lives. Thread-safe.
class TraceCapture {
public:
    TraceCapture() {
        standin::SetDebugOutputSinkForTesting([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(text);
        });
    }
    ~TraceCapture() { standin::SetDebugOutputSinkForTesting(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The lines that contain `part`.
    std::vector<std::string> containing(const std::string& part) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace logproducer_test
