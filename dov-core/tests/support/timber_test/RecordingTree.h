// A log tree for the tests of every module that logs through timber.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "filelog/Forest.h"
#include "filelog/Leaf.h"
#include "filelog/TimberUtils.h"
#include "filelog/Tree.h"

namespace timber_test {

// Keeps every record it is given: the message (without a header) and the
// record's fields as the tree saw them. The registry calls it under its lock;
// read what it kept once the logging threads are done. Counts the calls that
// overlap (none should) and its closes.
class RecordingTree : public timber::Tree {
public:
    struct Entry {
        timber::Leaf leaf;
        std::string text;  // UTF-8, also for a wide record
        bool wide;
    };

    // Plants a new tree under `name` as the only one: every other tree is
    // uprooted first. Uproot it again with timber::Forest::uprootAll.
    static std::shared_ptr<RecordingTree> plantAlone(const std::string& name = "test-tree") {
        timber::Forest::instance().uprootAll();
        auto tree = std::make_shared<RecordingTree>();
        timber::Forest::instance().plant(name, tree);
        return tree;
    }

    // Whether a record of that level and message was kept.
    bool has(int level, const std::string& text) const {
        for (const Entry& entry : entries) {
            if (entry.leaf.level == level && entry.text == text) {
                return true;
            }
        }
        return false;
    }
    // The records of that level.
    size_t count(int level) const {
        size_t result = 0;
        for (const Entry& entry : entries) {
            result += entry.leaf.level == level ? 1 : 0;
        }
        return result;
    }

    bool isLoggable(const std::string&, int) override { return true; }
    void log(int, const std::string&, const std::wstring& text) override {
        keep(timber::wstringToUtf8(text), true);
    }
    void log(int, const std::string&, const std::string& text) override { keep(text, false); }
    void close() override { ++closes; }
    std::wstring formatMessage(const std::wstring& message,
                               const std::shared_ptr<timber::Leaf>& leaf) override {
        pending_ = std::make_unique<timber::Leaf>(*leaf);
        return message;
    }
    std::string formatMessage(const std::string& message,
                              const std::shared_ptr<timber::Leaf>& leaf) override {
        pending_ = std::make_unique<timber::Leaf>(*leaf);
        return message;
    }

    std::vector<Entry> entries;
    int closes = 0;
    std::atomic<int> overlaps{0};

protected:
    // Called for every record after it is kept, under the registry's lock.
    virtual void onRecord(const Entry& entry) {}

private:
    void keep(const std::string& text, bool wide) {
        if (++inside_ > 1) {
            ++overlaps;
        }
        entries.push_back({*pending_, text, wide});
        onRecord(entries.back());
        --inside_;
    }

    std::unique_ptr<timber::Leaf> pending_;
    std::atomic<int> inside_{0};
};

}  // namespace timber_test
