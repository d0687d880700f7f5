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

std::vector<uint64_t> Batch::seqs() const {
    std::vector<uint64_t> result;
    result.reserve(records.size());
    for (const Record& record : records) {
        result.push_back(record.seq);
    }
    return result;
}

}  // namespace logproducer
