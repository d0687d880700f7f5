/*
 * Implements the manual-reset event with its flag and condition variable in a heap State behind
 * one pointer. set() changes the flag under the mutex, and wait() sleeps on the condition until
 * the flag is true or the time runs out.
 */
#include "downloader/Event.h"

#include <chrono>
#include <condition_variable>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace DOWNLOADER {

struct Event::State {
    explicit State(bool initial) : flag(initial) {}

    PULIB::Mutex mutex;
    std::condition_variable condition;
    bool flag GUARDED_BY(mutex);
};

Event::Event(bool initial) : state_(new State(initial)) {}

Event::~Event() { delete state_; }

void Event::set() {
    {
        PULIB::MutexLock lock(state_->mutex);
        state_->flag = true;
    }
    // The notification comes after the lock is released, so woken waiters do not at once block on
    // the mutex.
    state_->condition.notify_all();
}

void Event::unset() {
    PULIB::MutexLock lock(state_->mutex);
    state_->flag = false;
}

bool Event::isSetted() const {
    PULIB::MutexLock lock(state_->mutex);
    return state_->flag;
}

bool Event::wait(int ms) {
    PULIB::MutexLock lock(state_->mutex);
    if (state_->flag || ms <= 0) {
        return state_->flag;
    }
    return lock.waitFor(state_->condition, std::chrono::milliseconds(ms),
                        [this]() REQUIRES(state_->mutex) { return state_->flag; });
}

}  // namespace DOWNLOADER
