#include "pulib/ThreadPool.h"

#include <exception>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace PULIB {

namespace {

// Runs one task; what escapes it is reported and the worker goes on.
void runTask(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        std::cerr << "thread_pool execution err => " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "thread_pool execution err => ..." << std::endl;
    }
}

}  // namespace

CThreadPool::CThreadPool() : state_(std::make_shared<State>()) {}

CThreadPool::~CThreadPool() { Stop(false); }

bool CThreadPool::Start(int n) {
    if (n < 1) {
        return false;
    }
    MutexLock lock(state_->mutex);
    if (state_->stop) {
        return false;
    }
    threadCount_ = n;
    try {
        for (int i = 0; i < n; ++i) {
            workers_.emplace_back(&CThreadPool::Run, state_);
        }
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CThreadPool::Run(const std::shared_ptr<State>& state) {
    try {
        for (;;) {
            std::function<void()> task;
            {
                MutexLock lock(state->mutex);
                lock.wait(state->condition, [&state]() REQUIRES(state->mutex) {
                    return state->stop || !state->tasks.empty();
                });
                if (state->stop && state->tasks.empty()) {
                    return;
                }
                task = std::move(state->tasks.front());
                state->tasks.pop_front();
            }
            runTask(task);
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
}

void CThreadPool::push(std::function<void()> task) {
    MutexLock lock(state_->mutex);
    if (state_->stop) {
        throw std::runtime_error("enqueue on stopped ThreadPool");
    }
    state_->tasks.push_back(std::move(task));
    // Notified under the lock: once the task can run it may release the pool,
    // so nothing of the pool object is touched after the lock is released.
    state_->condition.notify_one();
}

void CThreadPool::Stop(bool dropPending) {
    if (state_->stop) {
        return;
    }
    std::vector<std::thread> workers;
    std::deque<std::function<void()>> dropped;
    {
        MutexLock lock(state_->mutex);
        if (state_->stop) {
            return;
        }
        if (dropPending) {
            dropped.swap(state_->tasks);
        }
        state_->stop = true;
        workers.swap(workers_);
    }
    state_->condition.notify_all();
    // Destroyed outside the lock: their futures now report a broken promise.
    dropped.clear();

    const std::thread::id self = std::this_thread::get_id();
    for (std::thread& worker : workers) {
        if (worker.get_id() == self) {
            // A task is stopping its own pool: joining would wait for itself.
            // The worker holds the shared state and ends after its task.
            worker.detach();
        } else if (worker.joinable()) {
            worker.join();
        }
    }
}

}  // namespace PULIB
