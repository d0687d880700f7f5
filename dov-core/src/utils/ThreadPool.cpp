#include "utils/ThreadPool.h"

namespace tqo {
namespace utils {

namespace {
constexpr int kWorkerCount = 4;
}  // namespace

ThreadPool::ThreadPool() {
    // Nothing waits on these workers: a pool the system could not fully
    // start just has fewer of them.
    static_cast<void>(pool_.Start(kWorkerCount));
}

ThreadPool::~ThreadPool() { pool_.Stop(false); }

}  // namespace utils
}  // namespace tqo
