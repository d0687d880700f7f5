// A log tree for tests: keeps every record's level and text.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filelog/Forest.h"
#include "filelog/TimberUtils.h"
#include "filelog/Tree.h"

namespace halvorin_app_test {

// Keeps each record as a level and UTF-8 text pair in arrival order, accepts every tag and level,
// and formats nothing, so tests compare the bare messages.
class LogRecorder : public timber::Tree {
public:
    // Plants a recorder as the only tree; it is uprooted again by uproot().
    static std::shared_ptr<LogRecorder> plant() {
        // Removing every other tree first makes this recorder the only receiver, so counts include
        // no other output.
        timber::Forest::instance().uprootAll();
        auto tree = std::make_shared<LogRecorder>();
        timber::Forest::instance().plant("test-tree", tree);
        return tree;
    }
    static void uproot() { timber::Forest::instance().uprootAll(); }

    // Matches the level and the whole text exactly; a record that only contains the text does not
    // count.
    bool has(int level, const std::string& text) const {
        for (const auto& [recordLevel, recordText] : records_) {
            if (recordLevel == level && recordText == text) {
                return true;
            }
        }
        return false;
    }
    size_t count(int level) const {
        size_t result = 0;
        for (const auto& record : records_) {
            result += record.first == level ? 1 : 0;
        }
        return result;
    }

    bool isLoggable(const std::string&, int) override { return true; }
    void log(int level, const std::string&, const std::wstring& text) override {
        // Wide texts are converted to UTF-8 so that has() and count() compare one form.
        records_.emplace_back(level, timber::wstringToUtf8(text));
    }
    void log(int level, const std::string&, const std::string& text) override {
        records_.emplace_back(level, text);
    }
    void close() override {}
    // Returning the message unchanged keeps any prefix or decoration out of the records.
    std::wstring formatMessage(const std::wstring& message,
                               const std::shared_ptr<timber::Leaf>&) override {
        return message;
    }
    std::string formatMessage(const std::string& message,
                              const std::shared_ptr<timber::Leaf>&) override {
        return message;
    }

private:
    std::vector<std::pair<int, std::string>> records_;
};

}  // namespace halvorin_app_test
