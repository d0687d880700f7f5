// A timber tree for tests that keeps every record (level, function, text),
// safe to read while other threads log.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "filelog/Forest.h"
#include "filelog/Leaf.h"
#include "filelog/TimberUtils.h"
#include "filelog/Tree.h"

namespace dovcore_test {

class LogCapture : public timber::Tree {
public:
    struct Record {
        int level;
        std::string function;
        std::string text;
    };

    // Plants a capture as the only tree; uproot() takes it out again.
    static std::shared_ptr<LogCapture> plant() {
        timber::Forest::instance().uprootAll();
        auto tree = std::make_shared<LogCapture>();
        timber::Forest::instance().plant("log-capture", tree);
        return tree;
    }
    static void uproot() { timber::Forest::instance().uprootAll(); }

    std::vector<Record> records() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    // Records at `level` whose text is exactly `text`.
    size_t count(int level, const std::string& text) const {
        size_t result = 0;
        for (const Record& record : records()) {
            result += record.level == level && record.text == text ? 1 : 0;
        }
        return result;
    }
    bool has(int level, const std::string& text) const { return count(level, text) > 0; }
    // Whether any record's text contains `part`.
    bool mentions(const std::string& part) const {
        for (const Record& record : records()) {
            if (record.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The texts of the records at `level` that begin with `prefix`.
    std::vector<std::string> startingWith(int level, const std::string& prefix) const {
        std::vector<std::string> result;
        for (const Record& record : records()) {
            if (record.level == level && record.text.rfind(prefix, 0) == 0) {
                result.push_back(record.text);
            }
        }
        return result;
    }

    bool isLoggable(const std::string&, int) override { return true; }
    void log(int level, const std::string&, const std::wstring& text) override {
        add(level, timber::wstringToUtf8(text));
    }
    void log(int level, const std::string&, const std::string& text) override { add(level, text); }
    void close() override {}
    std::wstring formatMessage(const std::wstring& message,
                               const std::shared_ptr<timber::Leaf>& leaf) override {
        function_ = leaf->function;
        return message;
    }
    std::string formatMessage(const std::string& message,
                              const std::shared_ptr<timber::Leaf>& leaf) override {
        function_ = leaf->function;
        return message;
    }

private:
    // The registry calls formatMessage and then log under its own lock.
    void add(int level, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back({level, function_, text});
    }

    mutable std::mutex mutex_;
    std::string function_;
    std::vector<Record> records_;
};

}  // namespace dovcore_test
