#include "Producer.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <utility>

#include "Trace.h"

namespace logproducer {

namespace {

// The callers join the log directory and the file name with a backslash.
//   "/home/u/logsdk\client-sdk_log.dat" => "/home/u/logsdk/client-sdk_log.dat"
std::filesystem::path JournalPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool AsksForNewCredentials(log_producer_result result) {
    return result == LOG_PRODUCER_SEND_UNAUTHORIZED ||
           result == LOG_PRODUCER_SEND_INVALID_DESTINATION;
}

// Whether a send would go elsewhere or as someone else.
bool IsOtherDestination(const Destination& a, const Destination& b) {
    return a.endpoint != b.endpoint || a.usingHttp != b.usingHttp || a.project != b.project ||
           a.logstore != b.logstore || a.accessKeyId != b.accessKeyId ||
           a.securityToken != b.securityToken;
}

}  // namespace

Producer::Producer(log_producer_config& config, log_producer_send_done_function sendDone,
                   log_producer_token_refresh_function refresh, void* userParam)
    : config_(config),
      settings_(config.settingsNow()),
      sendDone_(sendDone),
      refresh_(refresh),
      userParam_(userParam) {
    if (!settings_.persistent) {
        return;
    }
    if (settings_.persistentFilePath.empty()) {
        Trace("running without a journal: no persistent file path");
        return;
    }
    Journal::Limits limits;
    limits.maxFileSize = settings_.persistentMaxFileSize;
    limits.maxBytes = settings_.persistentMaxFileCount * settings_.persistentMaxFileSize;
    limits.maxLogCount = settings_.persistentMaxLogCount;
    limits.forceFlush = settings_.persistentForceFlush;
    std::vector<Record> unsent;
    std::string error;
    PULIB::MutexLock lock(mutex_);
    journal_ = Journal::open(JournalPath(settings_.persistentFilePath), limits, unsent, error);
    if (!journal_) {
        Trace("running without a journal: %s", error.c_str());
        return;
    }
    // What earlier producers left goes first.
    queueFromJournal(unsent);
    // Opening the journal has just looked.
    nextOrphanLook_ = Clock::now() + kOrphanLookInterval;
}

void Producer::queueFromJournal(std::vector<Record>& records) {
    Batch batch;
    for (Record& record : records) {
        if (!batch.empty() && (batch.records.size() >= settings_.packetLogCount ||
                               batch.bytes + record.bytes() > settings_.packetLogBytes)) {
            bufferedBytes_ += batch.bytes;
            queue_.push_back(std::move(batch));
            batch = Batch{};
        }
        batch.add(std::move(record));
    }
    if (!batch.empty()) {
        bufferedBytes_ += batch.bytes;
        queue_.push_back(std::move(batch));
    }
}

Producer::~Producer() {
    {
        PULIB::MutexLock lock(mutex_);
        stopDeadline_ = Clock::now() + kStopFlushTime;
        stopping_ = true;
        if (!open_.empty()) {
            closeOpenBatch();
        }
    }
    flushCv_.notify_all();
    sendCv_.notify_all();
    if (flusher_.joinable()) {
        flusher_.join();
    }
    for (std::thread& sender : senders_) {
        if (sender.joinable()) {
            sender.join();
        }
    }
    PULIB::MutexLock lock(mutex_);
    size_t kept = 0;
    size_t lost = 0;
    for (const Batch& batch : queue_) {
        const size_t journalled = batch.marks().size();
        kept += journalled;
        lost += batch.records.size() - journalled;
    }
    if (kept > 0) {
        Trace("%zu unsent records stay in the journal", kept);
    }
    if (lost > 0) {
        Trace("%zu unsent records are lost: they were only in memory", lost);
    }
    journal_.reset();
}

void Producer::start() {
    flusher_ = std::thread([this] { flushLoop(); });
    const int count = std::clamp(settings_.sendThreadCount, 1, kMostSendThreads);
    for (int i = 0; i < count; ++i) {
        senders_.emplace_back([this] { sendLoop(); });
    }
}

log_producer_result Producer::add(std::vector<std::string> texts) {
    Record record;
    record.time = static_cast<int64_t>(std::time(nullptr));
    record.texts = std::move(texts);
    const size_t bytes = record.bytes();

    PULIB::MutexLock lock(mutex_);
    if (stopping_) {
        return LOG_PRODUCER_STOPPED;
    }
    if (bytes > settings_.maxBufferLimit || bufferedBytes_ > settings_.maxBufferLimit - bytes) {
        return LOG_PRODUCER_BUFFER_FULL;
    }
    // A record the journal cannot write (a full disk, an I/O error) goes from
    // memory, as without a journal; one it has no room for is refused.
    if (journal_ && journal_->append(record) == LOG_PRODUCER_JOURNAL_FULL) {
        return LOG_PRODUCER_JOURNAL_FULL;
    }
    if (!open_.empty() && open_.bytes + bytes > settings_.packetLogBytes) {
        closeOpenBatch();
    }
    if (open_.empty()) {
        openDeadline_ = Clock::now() + std::chrono::milliseconds(settings_.packetTimeoutMs);
        flushCv_.notify_one();
    }
    open_.add(std::move(record));
    bufferedBytes_ += bytes;
    if (open_.records.size() >= settings_.packetLogCount ||
        open_.bytes >= settings_.packetLogBytes) {
        closeOpenBatch();
    }
    return LOG_PRODUCER_OK;
}

void Producer::closeOpenBatch() {
    queue_.push_back(std::move(open_));
    open_ = Batch{};
    sendCv_.notify_one();
}

void Producer::takeOverOrphans() {
    nextOrphanLook_ = Clock::now() + kOrphanLookInterval;
    std::vector<Record> left;
    journal_->adoptOrphans(left);
    if (!left.empty()) {
        queueFromJournal(left);
        sendCv_.notify_all();
    }
}

void Producer::flushLoop() {
    PULIB::MutexLock lock(mutex_);
    while (!stopping_) {
        if (open_.empty()) {
            lock.wait(flushCv_, [this]() REQUIRES(mutex_) { return stopping_ || !open_.empty(); });
            continue;
        }
        const Clock::time_point deadline = openDeadline_;
        if (Clock::now() >= deadline) {
            closeOpenBatch();
            continue;
        }
        // Wakes early when the batch closed for its size and another began.
        lock.waitUntil(flushCv_, deadline, [this, deadline]() REQUIRES(mutex_) {
            return stopping_ || open_.empty() || openDeadline_ != deadline;
        });
    }
}

bool Producer::nextBatch(Batch& batch) {
    PULIB::MutexLock lock(mutex_);
    while (true) {
        if (stopping_ && (queue_.empty() || stopFailed_ || isPastStopDeadline())) {
            return false;
        }
        // While stopping there is no pause: every batch gets one more try.
        if (!queue_.empty() && (stopping_ || Clock::now() >= retryAt_)) {
            batch = std::move(queue_.front());
            queue_.pop_front();
            return true;
        }
        if (queue_.empty() && journal_) {
            // Idle: now and then, look for what writers that ended left.
            lock.waitUntil(sendCv_, nextOrphanLook_,
                           [this]() REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
            if (!stopping_ && queue_.empty() && Clock::now() >= nextOrphanLook_) {
                takeOverOrphans();
            }
        } else if (queue_.empty()) {
            lock.wait(sendCv_, [this]() REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
        } else {
            lock.waitUntil(sendCv_, retryAt_, [this] { return stopping_.load(); });
        }
    }
}

void Producer::sendLoop() {
    Sender sender([this] { return isPastStopDeadline(); });
    Batch batch;
    while (nextBatch(batch)) {
        bool refreshNow = false;
        Destination used;
        const SendOutcome outcome = sendBatch(sender, batch, refreshNow, used);
        // No refresh while stopping: the next failure ends the stop anyway.
        bool isRenewed = false;
        if (refreshNow && !stopping_) {
            refresh(false);
            isRenewed = IsOtherDestination(used, config_.destinationNow());
        }
        settle(std::move(batch), outcome, isRenewed);
        batch = Batch{};
    }
}

SendOutcome Producer::sendBatch(Sender& sender, Batch& batch, bool& refreshNow,
                                Destination& destination) {
    destination = config_.destinationNow();
    // Also while stopping: a producer that never had credentials would
    // otherwise leave everything it was given to the journal. But a stop does
    // not wait again for a credential service that already brought nothing.
    if (destination.securityToken.empty() && !(stopping_ && refreshBroughtNothing_)) {
        refresh(true);
        destination = config_.destinationNow();
        refreshBroughtNothing_ = destination.securityToken.empty();
    }
    SendOutcome outcome;
    if (destination.securityToken.empty()) {
        // The refresh has just run and brought nothing: wait for the next try.
        outcome.result = LOG_PRODUCER_SEND_UNAUTHORIZED;
        outcome.logBytes = batch.bytes;
        outcome.error = "no security token";
        refreshNow = false;
    } else {
        outcome = sender.send(destination, batch);
        refreshNow = AsksForNewCredentials(outcome.result);
    }
    if (outcome.result == LOG_PRODUCER_SEND_REJECTED) {
        // A refusal that may pass (a permission or a quota for a while) gets
        // a few tries with the back-off.
        outcome.isFinal = outcome.isFinal || ++batch.refusals >= kMostRefusals;
        outcome.error += outcome.isFinal
                             ? "; " + std::to_string(batch.records.size()) + " records dropped"
                             : "; to be retried";
    } else {
        batch.refusals = 0;
    }
    reportSendDone(destination.logstore, outcome);
    return outcome;
}

void Producer::settle(Batch batch, const SendOutcome& outcome, bool isRenewed) {
    PULIB::MutexLock lock(mutex_);
    const bool isDropped = outcome.result == LOG_PRODUCER_SEND_REJECTED && outcome.isFinal;
    if (outcome.result == LOG_PRODUCER_OK || isDropped) {
        if (isDropped) {
            Trace("the log service refused a batch: %s", outcome.error.c_str());
        }
        bufferedBytes_ -= batch.bytes;
        failures_ = 0;
        retriedAtOnce_ = false;
        retryAt_ = Clock::now();
        if (journal_) {
            journal_->markDone(batch.marks());
            // All sent, so the service is there: time to send what writers
            // that ended left behind.
            if (queue_.empty() && !stopping_) {
                takeOverOrphans();
            }
        }
    } else {
        ++failures_;
        auto pause = PauseAfterFailure(failures_, outcome.retryAfter);
        // New credentials or a new destination deserve a try at once, however
        // long the failures went on; but a refusal of that try too means the
        // service refuses more than stale credentials, and the back-off holds.
        const bool atOnce = isRenewed && !retriedAtOnce_;
        retriedAtOnce_ = atOnce;
        if (atOnce) {
            pause = pause.zero();
        }
        retryAt_ = Clock::now() + pause;
        queue_.push_front(std::move(batch));
        if (stopping_) {
            stopFailed_ = true;
        }
    }
    sendCv_.notify_all();
}

std::chrono::milliseconds Producer::PauseAfterFailure(int failures,
                                                      std::chrono::seconds retryAfter) {
    const std::chrono::milliseconds doubled =
        kFirstBackoff * (1 << std::clamp(failures - 1, 0, 16));
    return std::min<std::chrono::milliseconds>(
        std::max<std::chrono::milliseconds>(doubled, retryAfter), kLongestBackoff);
}

void Producer::refresh(bool onlyWithoutToken) {
    if (refresh_ == nullptr) {
        return;
    }
    PULIB::MutexLock lock(refreshMutex_);
    if (onlyWithoutToken && !config_.destinationNow().securityToken.empty()) {
        return;
    }
    try {
        refresh_(&config_, userParam_);
    } catch (const std::exception& error) {
        Trace("the token-refresh function threw: %s", error.what());
    } catch (...) {
        Trace("the token-refresh function threw");
    }
}

void Producer::reportSendDone(const std::string& logstore, const SendOutcome& outcome) {
    if (sendDone_ == nullptr) {
        return;
    }
    try {
        sendDone_(logstore.c_str(), outcome.result, outcome.logBytes, outcome.compressedBytes,
                  outcome.requestId.c_str(), outcome.error.c_str(), userParam_);
    } catch (const std::exception& error) {
        Trace("the send-done function threw: %s", error.what());
    } catch (...) {
        Trace("the send-done function threw");
    }
}

bool Producer::isPastStopDeadline() const {
    return stopping_.load() && Clock::now() >= stopDeadline_;
}

}  // namespace logproducer
