// The records and batches that the producer carries from add_log to the log
// service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace logproducer {

// One log record: its texts as added (key, value, key, value, ...).
struct Record {
    uint64_t seq = 0;                // journal sequence number; 0 without a journal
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
    std::vector<uint64_t> seqs() const;
};

}  // namespace logproducer
