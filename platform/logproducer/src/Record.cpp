/*
 * Sizes records by their text bytes, keeps a batch's byte total in step as records are added, and
 * lists where a batch's records lie in the journal.
 */
#include "Record.h"

namespace logproducer {

size_t Record::bytes() const {
    size_t total = 0;
    for (const std::string& text : texts) {
        total += text.size();
    }
    return total;
}

void Batch::add(Record record) {
    bytes += record.bytes();
    records.push_back(std::move(record));
}

std::vector<JournalMark> Batch::marks() const {
    std::vector<JournalMark> result;
    for (const Record& record : records) {
        // Records that were never written to the journal have seq 0 and are skipped.
        if (record.seq != 0) {
            result.push_back({record.lane, record.seq});
        }
    }
    return result;
}

}  // namespace logproducer
