/*
 * The registry's work in order: each record is checked against the minimum level, formatted once
 * on the caller's thread without the lock, then handed to every planted tree by dispatch under the
 * mutex.
 */
#include "filelog/Forest.h"

#include <cstdarg>

#include "filelog/Leaf.h"
#include "filelog/TimberUtils.h"
#include "filelog/Tree.h"

namespace timber {

namespace {
const char kTag[] = "timber";
}  // namespace

Forest& Forest::instance() {
    static Forest forest;
    return forest;
}

void Forest::plant(const std::string& name, std::shared_ptr<Tree> tree) {
    if (!tree) {
        return;
    }
    PULIB::MutexLock lock(mutex_);
    trees_[name] = std::move(tree);
}

void Forest::uprootAll() {
    PULIB::MutexLock lock(mutex_);
    for (auto& entry : trees_) {
        try {
            // A tree that throws from close is skipped, so the remaining trees are still closed
            // before the map is cleared.
            entry.second->close();
        } catch (...) {
            // A tree's failure stays inside the logging core.
        }
    }
    trees_.clear();
}

bool Forest::isAdmitted(const std::shared_ptr<Leaf>& leaf) const {
    return leaf && leaf->level >= minLevel_;
}

void Forest::log(const std::shared_ptr<Leaf>& leaf, const char* format, ...) {
    // A null leaf, a level such as 0, or an empty format returns here before any formatting is
    // paid for.
    if (!isAdmitted(leaf) || !format || *format == '\0') {
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string message = formatString(format, args);
    va_end(args);
    dispatch([&](Tree& tree) {
        // The tag is set on the shared leaf under the lock, overwriting whatever the call site
        // gave.
        leaf->tag = kTag;
        tree.logLeaf(message, leaf);
    });
}

void Forest::logW(const std::shared_ptr<Leaf>& leaf, const wchar_t* format, ...) {
    if (!isAdmitted(leaf) || !format || *format == L'\0') {
        return;
    }
    va_list args;
    va_start(args, format);
    const std::wstring message = formatWString(format, args);
    va_end(args);
    dispatch([&](Tree& tree) { tree.logLeaf(leaf, kTag, message); });
}

void Forest::dispatch(const std::function<void(Tree&)>& handOver) {
    try {
        PULIB::MutexLock lock(mutex_);
        // An exception from one tree leaves this loop, so trees after it in the map miss that
        // record.
        for (auto& entry : trees_) {
            handOver(*entry.second);
        }
    } catch (...) {
        // The logger never throws into its caller; the record is lost.
    }
}

}  // namespace timber
