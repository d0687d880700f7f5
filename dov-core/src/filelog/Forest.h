// The process-wide registry of the timber logging core.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace timber {

struct Leaf;
class Tree;

// The one log registry of the process: it formats each record's message once
// and hands it, under one lock, to every planted tree. Records reach the trees
// in the order in which they took the lock, so lines are never interleaved.
//
// Any thread may log. Formatting runs on the caller's thread without the lock;
// the dispatch to every tree, plant and uprootAll take the lock. Nothing here
// throws or reports a failure to the caller: a record that cannot be formatted
// or written is dropped. A tree must not log through the registry (the lock is
// held while it runs).
class Forest {
public:
    // The registry, built on first use and destroyed at process exit.
    static Forest& instance();

    Forest(const Forest&) = delete;
    Forest& operator=(const Forest&) = delete;

    // Adds `tree` under `name`. A tree already planted under that name is
    // dropped from the registry without being closed. A null tree is ignored.
    void plant(const std::string& name, std::shared_ptr<Tree> tree) EXCLUDES(mutex_);
    // Closes every planted tree and empties the registry; later records are
    // dropped until a tree is planted again.
    void uprootAll() EXCLUDES(mutex_);

    // Formats the printf-style message and hands it with the record to every
    // tree, each record tagged "timber". A null or empty format, or a level
    // below Verbose, produces nothing; a message is cut to 102,399 bytes.
    [[gnu::format(printf, 3, 4)]] void log(const std::shared_ptr<Leaf>& leaf, const char* format,
                                           ...) EXCLUDES(mutex_);
    // The same with a wide format (glibc reads "%s" as narrow: use "%ls").
    void logW(const std::shared_ptr<Leaf>& leaf, const wchar_t* format, ...) EXCLUDES(mutex_);

private:
    Forest() = default;
    ~Forest() = default;

    bool isAdmitted(const std::shared_ptr<Leaf>& leaf) const;
    // Calls `handOver` for every planted tree under the lock.
    void dispatch(const std::function<void(Tree&)>& handOver) EXCLUDES(mutex_);

    // Records below this level are dropped here; nothing changes it.
    const int minLevel_ = 1;
    PULIB::Mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<Tree>> trees_ GUARDED_BY(mutex_);
};

}  // namespace timber
