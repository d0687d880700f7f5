// A recording log tree whose records may be read while other threads log.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "timber_test/RecordingTree.h"

namespace timber_test {

// Keeps a copy of every record (level, function, message) under a lock of its
// own, so a test may look while producer or pool threads still log.
class LogCapture : public RecordingTree {
public:
    struct Line {
        int level;
        std::string function;
        std::string text;
    };

    // Plants a new capture as the only tree (see RecordingTree::plantAlone).
    static std::shared_ptr<LogCapture> plantAlone(const std::string& name = "log-capture") {
        timber::Forest::instance().uprootAll();
        auto tree = std::make_shared<LogCapture>();
        timber::Forest::instance().plant(name, tree);
        return tree;
    }

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The lines of that level and message.
    size_t countLines(int level, const std::string& text) const {
        size_t result = 0;
        for (const Line& line : lines()) {
            result += line.level == level && line.text == text ? 1 : 0;
        }
        return result;
    }
    bool hasLine(int level, const std::string& text) const { return countLines(level, text) > 0; }
    // Whether any message contains `part`.
    bool mentions(const std::string& part) const {
        for (const Line& line : lines()) {
            if (line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The messages of that level that begin with `prefix`.
    std::vector<std::string> startingWith(int level, const std::string& prefix) const {
        std::vector<std::string> result;
        for (const Line& line : lines()) {
            if (line.level == level && line.text.rfind(prefix, 0) == 0) {
                result.push_back(line.text);
            }
        }
        return result;
    }

protected:
    void onRecord(const Entry& entry) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({entry.leaf.level, entry.leaf.function, entry.text});
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace timber_test
