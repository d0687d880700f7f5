// A window that is not a Qt window, with its own receiver.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "standin/machine.h"
#include "standin/windows.h"
#include "window_p.h"

namespace standin {

// Shared between a CallerWindow and the CallerTarget registered for it; the target holds it only
// weakly, so the window's destructor decides its lifetime.
struct CallerWindowState {
    std::string journal;
    std::unique_ptr<Receiver> receiver;
    // Handle number from RegisterLocalWindow, widened to an HWND by hwnd().
    uint32_t hwnd = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable received;
    std::vector<ReceivedMessage> messages;  // guarded by mutex
    int64_t answer = 1;                     // guarded by mutex
    bool neverAnswer = false;               // guarded by mutex
    // Sends left unanswered; dropped when the window goes.
    std::vector<ReplyFunction> unanswered;  // guarded by mutex
};

namespace {

class CallerTarget : public LocalWindow {
public:
    explicit CallerTarget(std::weak_ptr<CallerWindowState> state) : state_(std::move(state)) {}

    // Records each message, then replies with the current answer outside the lock, or, when
    // neverAnswer is set, keeps the reply in unanswered so the sender stays waiting.
    void receive(ReceivedMessage message, ReplyFunction reply) override {
        const auto state = state_.lock();
        // The state is gone once its CallerWindow is destroyed; the message is dropped without a
        // reply.
        if (!state) {
            return;
        }
        if (!state->journal.empty()) {
            AppendJournal(state->journal, DescribeMessage(message));
        }
        std::unique_lock<std::mutex> lock(state->mutex);
        state->messages.push_back(std::move(message));
        const int64_t answer = state->answer;
        if (reply && state->neverAnswer) {
            state->unanswered.push_back(std::move(reply));
            reply = nullptr;
        }
        // Unlocked before notifying and replying, so woken waiters can take the mutex at once and
        // a reply callback never runs while the mutex is held.
        lock.unlock();
        state->received.notify_all();
        if (reply) {
            reply(static_cast<LRESULT>(answer));
        }
    }

private:
    std::weak_ptr<CallerWindowState> state_;
};

}  // namespace

CallerWindow::CallerWindow() : CallerWindow(Options()) {}

CallerWindow::CallerWindow(const Options& options) : state_(std::make_shared<CallerWindowState>()) {
    state_->journal = options.journal;
    state_->receiver = std::make_unique<Receiver>(MachinePath("windows"));
    // Without a listening receiver the window is never registered, hwnd stays 0 and hwnd() gives a
    // null HWND.
    if (!state_->receiver->isListening()) {
        return;
    }
    state_->hwnd = RegisterLocalWindow(std::make_shared<CallerTarget>(state_), options.className,
                                       options.title, *state_->receiver);
}

CallerWindow::~CallerWindow() {
    UnregisterLocalWindow(state_->hwnd);
    // Stops the receive thread before the state goes.
    state_->receiver.reset();
    // Kept replies are destroyed without ever being called.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->unanswered.clear();
}

HWND CallerWindow::hwnd() const {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(state_->hwnd));
}

void CallerWindow::setAnswerForTesting(int64_t result) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answer = result;
}

void CallerWindow::setNeverAnswerForTesting(bool never) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->neverAnswer = never;
}

std::vector<ReceivedMessage> CallerWindow::messagesForTesting() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->messages;
}

bool CallerWindow::waitForMessagesForTesting(size_t count,
                                             std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // True once count messages have arrived in total, including ones received before the call; a
    // count of 0 returns true at once, and false comes only from the timeout.
    return state_->received.wait_for(lock, timeout,
                                     [&] { return state_->messages.size() >= count; });
}

}  // namespace standin
