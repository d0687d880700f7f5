// One log-service producer behind the C handle log_producer: the open batch,
// the queue of closed batches, the journal, a flush thread that closes the
// open batch when its time is up, and the sender threads (see log_producer.h
// for what callers may rely on).
//
// add() may be called from any thread. The configuration is the caller's and
// must outlive the producer. The destructor stops and joins every thread; it
// must not run on one of them (that is, not from a callback).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Journal.h"
#include "LogProducerConfig.h"
#include "Record.h"
#include "Sender.h"
#include "log_producer.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace logproducer {

class Producer {
public:
    using Clock = std::chrono::steady_clock;

    // How long destruction keeps sending what is queued.
    static constexpr std::chrono::milliseconds kStopFlushTime{2000};
    // Pauses between failed sends: doubling from the first up to the last.
    static constexpr std::chrono::milliseconds kFirstBackoff{500};
    static constexpr std::chrono::milliseconds kLongestBackoff{30000};
    static constexpr int kMostSendThreads = 32;
    // Refusals in a row (another 4xx) after which a batch is dropped.
    static constexpr int kMostRefusals = 5;
    // Journal lanes that other writers left are looked for after each send
    // that left nothing queued, and every so often while there is nothing to
    // send.
    static constexpr std::chrono::seconds kOrphanLookInterval{10};

    // Reads the settings and opens the journal; no thread runs until start().
    Producer(log_producer_config& config, log_producer_send_done_function sendDone,
             log_producer_token_refresh_function refresh, void* userParam);
    ~Producer();
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    // Starts the flush and sender threads. Throws std::system_error when a
    // thread cannot be started; the destructor then joins those that were.
    void start();

    [[nodiscard]] log_producer_result add(std::vector<std::string> texts);

    // The pause before the next try after `failures` failed sends in a row:
    // doubling from kFirstBackoff, and at least what the service asked for
    // with Retry-After (`retryAfter`, 0 when it did not), at most
    // kLongestBackoff.
    //   1, 0 s => 500 ms;  3, 0 s => 2 s;  1, 3 s => 3 s;  1, 3600 s => 30 s
    static std::chrono::milliseconds PauseAfterFailure(int failures,
                                                       std::chrono::seconds retryAfter);

private:
    void flushLoop();
    void sendLoop();
    // Waits for the next batch that may go; false when the thread should end.
    bool nextBatch(Batch& batch);
    // One send attempt, with the refresh before it when the token is empty
    // and the send-done call after it. `refreshNow` says whether the answer
    // asks for new credentials; `destination` is where the batch went. A
    // refusal counts in the batch; a final one, or the kMostRefusals-th in a
    // row, gives it up (the outcome is then final).
    SendOutcome sendBatch(Sender& sender, Batch& batch, bool& refreshNow, Destination& destination);
    // Marks a sent or dropped batch done, or puts a failed one first again
    // with its pause; `isRenewed`: a refresh after the failure changed the
    // credentials or the destination.
    void settle(Batch batch, const SendOutcome& outcome, bool isRenewed);
    void closeOpenBatch() REQUIRES(mutex_);
    // Queues records read from the journal, in batches of the usual limits.
    void queueFromJournal(std::vector<Record>& records) REQUIRES(mutex_);
    // Takes over the journal lanes that writers which ended left, and queues
    // their records.
    void takeOverOrphans() REQUIRES(mutex_);
    // Runs the token-refresh function; with `onlyWithoutToken`, only when the
    // security token is still empty once this thread's turn comes.
    void refresh(bool onlyWithoutToken);
    void reportSendDone(const std::string& logstore, const SendOutcome& outcome);
    bool isPastStopDeadline() const;

    log_producer_config& config_;
    const Settings settings_;
    const log_producer_send_done_function sendDone_;
    const log_producer_token_refresh_function refresh_;
    void* const userParam_;

    PULIB::Mutex refreshMutex_;  // one refresh at a time
    // The last refresh for a missing token brought none: a stopping producer
    // then does not wait for the credential service again.
    std::atomic<bool> refreshBroughtNothing_{false};

    PULIB::Mutex mutex_;
    std::condition_variable flushCv_;  // the open batch began, or stop
    std::condition_variable sendCv_;   // the queue or the pause changed, or stop
    std::unique_ptr<Journal> journal_ GUARDED_BY(mutex_);
    Batch open_ GUARDED_BY(mutex_);
    Clock::time_point openDeadline_ GUARDED_BY(mutex_);
    std::deque<Batch> queue_ GUARDED_BY(mutex_);     // closed batches, oldest first
    size_t bufferedBytes_ GUARDED_BY(mutex_) = 0;    // of every record not yet done
    int failures_ GUARDED_BY(mutex_) = 0;            // consecutive failed sends
    bool retriedAtOnce_ GUARDED_BY(mutex_) = false;  // the last failure got no pause
    Clock::time_point retryAt_ GUARDED_BY(mutex_);
    bool stopFailed_ GUARDED_BY(mutex_) = false;  // a send failed while stopping
    Clock::time_point nextOrphanLook_ GUARDED_BY(mutex_);

    // Written once, under mutex_, before stopping_ turns true; read-only after.
    Clock::time_point stopDeadline_;
    std::atomic<bool> stopping_{false};

    std::thread flusher_;
    std::vector<std::thread> senders_;
};

}  // namespace logproducer
