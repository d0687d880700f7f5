// The core library's worker pool.
#pragma once

#include "pulib/ThreadPool.h"

namespace tqo {
namespace utils {

// Four workers, started when the pool is built and joined when it is
// destroyed (after any queued task). It shares the worker loop and its error
// output with PULIB::CThreadPool. Lives in the keyed store under "ThreadPool";
// other holders keep only a std::weak_ptr.
class ThreadPool {
public:
    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

private:
    PULIB::CThreadPool pool_;
};

}  // namespace utils
}  // namespace tqo
