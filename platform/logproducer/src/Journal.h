// The persistent journal of one producer: every accepted record until the log
// service has taken it, bounded by its size in bytes.
//
// Several processes may write to the journal of one path at once (the
// installer and the uninstaller can run together): each writer takes a lane
// of its own, the files of one lane as JournalLane.h describes them, held
// under the lane's lock for the writer's life. For the journal path P:
//   lane 1     P, P.<n>, P.lock: the first writer's, and the whole journal of
//              earlier versions, which had this one lane
//   lane k     P.lane<k>, P.lane<k>.<n>, P.lane<k>.lock (k = 2, 3, ...): a
//              writer that found the lanes before it held
// A lane whose lock nobody holds belongs to a writer that ended, or died,
// before the log service took all of it: a producer takes it over (at its
// opening, and later when it has sent all it had) and sends its records; as
// it holds that lane's lock meanwhile, no other one sends them too. A lane
// other than the first that holds nothing leaves no file behind.
//
// Not thread-safe: the producer calls it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Record.h"
#include "log_producer.h"

namespace logproducer {

class JournalLane;

class Journal {
public:
    struct Limits {
        size_t maxFileSize = 1024 * 1024;    // a segment is full at this size
        size_t maxBytes = 10 * 1024 * 1024;  // of the segments of every lane held
        size_t maxLogCount = 65536;          // unsent records of every lane held
        bool forceFlush = false;             // each record reaches the disk before it counts
    };

    // Opens the journal at `path` (creating its folder): takes the first lane
    // that no other writer holds, and the lanes that writers left, and hands
    // back their records not yet done (per lane in sequence order). Null when
    // the folder or no lane can be had; `error` then says why.
    static std::unique_ptr<Journal> open(const std::filesystem::path& path, const Limits& limits,
                                         std::vector<Record>& unsent, std::string& error);
    // Closes every lane it holds; says how many records it refused, if any.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Writes the record to this writer's lane and gives it its lane and
    // sequence number. LOG_PRODUCER_JOURNAL_FULL, when the lanes held have no
    // room under the limits for it (one line, once room is back or at the
    // end, says how many were refused); LOG_PRODUCER_PERSIST_ERROR when it
    // cannot be written (said once, until a write succeeds again). On a
    // failure nothing of the record stays and record.seq is 0.
    [[nodiscard]] log_producer_result append(Record& record);

    // Marks records done; a lane taken over is let go once it holds nothing.
    // Unknown marks are ignored.
    void markDone(const std::vector<JournalMark>& marks);

    // Takes over the lanes that no writer holds (while the lanes held have
    // room) and appends their records not yet done to `unsent`.
    void adoptOrphans(std::vector<Record>& unsent);

private:
    Journal(std::filesystem::path path, const Limits& limits);

    std::filesystem::path lanePath(uint32_t number) const;
    // The numbers of the lanes whose files lie in the folder.
    std::vector<uint32_t> listLanes() const;
    size_t heldBytes() const;
    size_t heldCount() const;
    // Says how many records were refused for want of room, once.
    void reportRefusals();

    const std::filesystem::path path_;
    const Limits limits_;
    // By number: this writer's lane and those it took over.
    std::map<uint32_t, std::unique_ptr<JournalLane>> lanes_;
    uint32_t own_ = 0;        // the number of this writer's lane
    size_t refused_ = 0;      // records refused for want of room, not yet said
    bool isFailing_ = false;  // the last record could not be written
};

}  // namespace logproducer
