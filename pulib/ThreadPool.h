// PULIB's worker pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pulib/ThreadAnnotations.h"

namespace PULIB {

// A fixed set of worker threads that run queued tasks first in, first out.
//
// Enqueue may be called from any thread, workers included. A task's exception
// is kept in the future that Enqueue returned; the pool writes to std::cerr
// only for a failure outside a task. Once stopped the pool stays stopped: it
// takes no more work and cannot be restarted.
//
// A task may stop its own pool, and may release the last owner of the pool:
// the worker that runs it is then left to finish that task (and, without
// dropping, the rest of the queue) on its own, while the others are joined.
// Workers share the queue with the pool object, so a worker that outlives the
// pool object touches nothing freed.
class CThreadPool {
public:
    CThreadPool();
    // Stops the pool as Stop(false) does when it was not stopped.
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // Starts `n` workers. False for n < 1 or a stopped pool (nothing changes),
    // and when the system refuses a thread (the workers started so far stay).
    [[nodiscard]] bool Start(int n);

    // Queues `f` (a callable without arguments) and returns the future of its
    // run. A stopped pool returns an empty future (valid() is false) and
    // never runs `f`. When the pool stops while the call waits for the queue,
    // it throws std::runtime_error "enqueue on stopped ThreadPool".
    template <class F>
    std::future<void> Enqueue(F&& f) {
        if (state_->stop) {
            return {};
        }
        auto task = std::make_shared<std::packaged_task<void()>>(std::forward<F>(f));
        std::future<void> result = task->get_future();
        push([task] { (*task)(); });
        return result;
    }

    // Stops the pool and joins its workers. Without `dropPending` every queued
    // task still runs first; with it the queued tasks are destroyed unrun and
    // their futures report a broken promise (a running task finishes). Called
    // from one of the pool's own tasks, it joins the other workers and returns;
    // the calling worker ends after its task and the rest of the queue. A
    // second call returns at once.
    void Stop(bool dropPending);

private:
    // What the workers share with the pool object.
    struct State {
        std::atomic<bool> stop{false};  // set under `mutex`, read anywhere
        std::mutex mutex;
        std::condition_variable condition;
        std::deque<std::function<void()>> tasks GUARDED_BY(mutex);
    };

    // The worker loop; runs until the pool is stopped and the queue is empty.
    static void Run(const std::shared_ptr<State>& state);
    // Appends a task; throws when the pool stopped meanwhile.
    void push(std::function<void()> task);

    const std::shared_ptr<State> state_;
    int threadCount_ GUARDED_BY(state_->mutex) = 0;
    std::vector<std::thread> workers_ GUARDED_BY(state_->mutex);
};

// Queues `f` on `pool` and tells whether it was taken. A stopped pool takes
// nothing; neither does one that stops while this call waits for it, whose
// "enqueue on stopped ThreadPool" is caught here and its text put in
// `refusal` (when given). Never throws for a stopped pool.
template <class F>
[[nodiscard]] bool TryEnqueue(CThreadPool& pool, F&& f, std::string* refusal = nullptr) {
    try {
        if (pool.Enqueue(std::forward<F>(f)).valid()) {
            return true;
        }
        if (refusal != nullptr) {
            *refusal = "the pool has stopped";
        }
    } catch (const std::runtime_error& e) {
        if (refusal != nullptr) {
            *refusal = e.what();
        }
    }
    return false;
}

}  // namespace PULIB
