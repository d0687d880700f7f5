// Sends batches to the log service over HTTP(S) (the request format is in
// log_producer.h). One Sender per sender thread: it owns a libcurl easy
// handle, which keeps its connection between sends.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "LogProducerConfig.h"
#include "Record.h"
#include "log_producer.h"

typedef void CURL;

namespace logproducer {

struct SendOutcome {
    log_producer_result result = LOG_PRODUCER_OK;
    size_t logBytes = 0;         // the records' bytes
    size_t compressedBytes = 0;  // the request body as sent
    std::string requestId;       // from the answer's "X-Log-Request-Id"
    std::string error;           // empty on success
    // A refused batch (LOG_PRODUCER_SEND_REJECTED) that no retry can bring
    // through: malformed (400), too large (413), or not encodable.
    bool isFinal = false;
    // What the service asked to wait before the next try with the
    // Retry-After of a 429 or 503 answer (seconds or a date); 0 when none.
    std::chrono::seconds retryAfter{0};
};

class Sender {
public:
    // `shouldAbort` is asked while a request runs; true ends it at once.
    explicit Sender(std::function<bool()> shouldAbort);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Blocks until the answer, a failure or the abort. Never throws.
    SendOutcome send(const Destination& destination, const Batch& batch);

    // The request body for a batch: compact JSON.
    static std::string BuildBody(const Destination& destination, const Batch& batch);

private:
    CURL* easy_ = nullptr;
    std::function<bool()> shouldAbort_;
};

}  // namespace logproducer
