// The records and batches that the producer carries from add_log to the log
// service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace logproducer {

// Where a record lies in the journal: its lane and its sequence number there.
struct JournalMark {
    uint32_t lane = 0;
    uint64_t seq = 0;
};

// One log record: its texts as added (key, value, key, value, ...).
struct Record {
    uint64_t seq = 0;                // journal sequence number; 0 when only in memory
    uint32_t lane = 0;               // the journal lane of seq
    int64_t time = 0;                // unix seconds when it was added
    std::vector<std::string> texts;  // an even count

    // The bytes of its keys and values, the measure of the batching limits.
    size_t bytes() const;
};

// Records sent in one request.
struct Batch {
    std::vector<Record> records;
    size_t bytes = 0;  // sum of the records' bytes()
    int refusals = 0;  // 4xx refusals in a row so far

    bool empty() const { return records.empty(); }
    void add(Record record);
    // Where its records lie in the journal (those only in memory have none).
    std::vector<JournalMark> marks() const;
};

}  // namespace logproducer
