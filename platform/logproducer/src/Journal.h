// The persistent journal of one producer: every accepted record until the log
// service has taken it.
//
// Files, for the journal path P:
//   P          the checkpoint: which sequence numbers are done (sent or
//              dropped), JSON {"format":"halvorin-log-journal","version":1,
//              "low":L,"sent":[[a,b],...]}: every number below L is done, and
//              so is every number in a range [a,b]; all others are not.
//              Written to P.tmp, flushed to disk and renamed over P.
//   P.<n>      segments, n = 1, 2, ...: the magic "HLVJSEG1", then records,
//              each as u32 payload length, u32 CRC-32 of the payload, payload =
//              u64 sequence number, i64 unix time, u32 text count, and per text
//              u32 length and the bytes (integers little-endian).
//   P.lock     held with flock while the journal is open.
// Each opening appends to a new segment, so a torn record can only be the last
// of an older segment. Reading skips what is damaged (a frame whose length,
// checksum or payload is wrong, a wrong segment header) and goes on at the
// next valid frame, so damage costs only the records it hit. A segment is
// removed once all its records are done; a damaged one is not removed but
// moved aside as "P.<n>.damaged" (then, or at once when it cannot be read at
// all), so that its bytes stay for a look. A checkpoint that cannot be read
// counts as "nothing done": records may then be sent twice, but none is lost.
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

class Journal {
public:
    struct Limits {
        size_t maxFileSize = 1024 * 1024;  // a segment is full at this size
        size_t maxFileCount = 10;          // segments holding unsent records
        size_t maxLogCount = 65536;        // unsent records
        bool forceFlush = false;           // each record reaches the disk before it counts
    };

    // Opens the journal at `path` (creating its folder), takes its lock and
    // hands back the records not yet done, in sequence order. Null when the
    // folder, the lock or the files cannot be had; `error` then says why.
    static std::unique_ptr<Journal> open(const std::filesystem::path& path, const Limits& limits,
                                         std::vector<Record>& unsent, std::string& error);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Writes the record to the current segment and gives it its sequence
    // number. On failure nothing of the record stays and record.seq is 0.
    [[nodiscard]] log_producer_result append(Record& record);

    // Marks records done, rewrites the checkpoint and removes the segments
    // that hold nothing else. Unknown numbers are ignored.
    void markDone(const std::vector<uint64_t>& seqs);

    size_t unsentCount() const { return unsent_.size(); }

private:
    struct Segment {
        std::filesystem::path path;
        size_t bytes = 0;        // file size up to the last good record
        size_t unsent = 0;       // records not yet done
        bool isDamaged = false;  // moved aside rather than removed when spent
    };

    Journal(std::filesystem::path path, const Limits& limits, int lockFd);

    void recover(std::vector<Record>& unsent);
    [[nodiscard]] bool startSegment(std::string& error);
    void closeCurrent();
    void removeSpentSegments();
    // Removes a segment that holds nothing unsent, or moves it aside when
    // damaged.
    void retire(const Segment& segment);
    // Renames a damaged segment to "<its name>.damaged" (".damaged.2", ...
    // when taken); one that cannot be renamed stays where it is.
    void moveAside(const std::filesystem::path& path);
    void writeCheckpoint();
    std::filesystem::path segmentPath(uint64_t number) const;

    std::filesystem::path path_;
    Limits limits_;
    int lockFd_ = -1;
    std::map<uint64_t, Segment> segments_;  // by segment number
    std::map<uint64_t, uint64_t> unsent_;   // sequence number => segment number
    uint64_t nextSeq_ = 1;
    uint64_t nextSegment_ = 1;
    uint64_t current_ = 0;  // the segment appended to; 0 until the first append
    int currentFd_ = -1;
};

}  // namespace logproducer
