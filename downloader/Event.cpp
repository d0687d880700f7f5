#include "downloader/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "pulib/ThreadAnnotations.h"

namespace DOWNLOADER {

struct Event::State {
    std::mutex mutex;
    std::condition_variable condition;
    bool flag GUARDED_BY(mutex) = false;
};

Event::Event(bool initial) : state_(new State) { state_->flag = initial; }

Event::~Event() { delete state_; }

void Event::set() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->flag = true;
    }
    state_->condition.notify_all();
}

void Event::unset() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->flag = false;
}

bool Event::isSetted() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->flag;
}

bool Event::wait(int ms) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->flag || ms <= 0) {
        return state_->flag;
    }
    return state_->condition.wait_for(lock, std::chrono::milliseconds(ms),
                                      [this] { return state_->flag; });
}

}  // namespace DOWNLOADER
