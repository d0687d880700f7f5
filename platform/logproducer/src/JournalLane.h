// One lane of a producer's journal: the records one writer put there, until
// the log service has taken them. A lane is one writer's at a time, whoever
// holds its lock; Journal.h tells how the lanes of a journal are shared.
//
// Files, for the lane path L:
//   L          the checkpoint: which sequence numbers are done (sent or
//              dropped), JSON {"format":"halvorin-log-journal","version":1,
//              "low":N,"sent":[[a,b],...]}: every number below N is done, and
//              so is every number in a range [a,b]; all others are not.
//              Written to L.tmp, flushed to disk and renamed over L, and only
//              when it changed; a missing one means "nothing done".
//   L.<n>      segments, n = 1, 2, ...: the magic "HLVJSEG1", then records,
//              each as u32 payload length, u32 CRC-32 of the payload, payload =
//              u64 sequence number, i64 unix time, u32 text count, and per text
//              u32 length and the bytes (integers little-endian).
//   L.lock     held with flock while the object lives.
// A writer appends to the newest segment while it has room and records not
// yet done, after cutting the bytes of a torn last write, or starts a new
// one. Reading skips what is
// damaged (a frame whose length, checksum or payload is wrong, a wrong
// segment header) and goes on at the next valid frame, so damage costs only
// the records it hit. A segment is removed once all its records are done; a
// damaged one is not removed but moved aside as "L.<n>.damaged" (then, or at
// once when it cannot be read at all), so that its bytes stay for a look. A
// checkpoint that cannot be read counts as "nothing done": records may then
// be sent twice, but none is lost.
//
// Not thread-safe: the journal calls it under the producer's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Record.h"

namespace logproducer {

class JournalLane {
public:
    // Takes the lock of lane `number` at `path`. Null when another writer
    // holds it (`isHeld` is then true) or it cannot be had (`error` says why).
    static std::unique_ptr<JournalLane> lock(uint32_t number, std::filesystem::path path,
                                             bool forceFlush, bool& isHeld, std::string& error);
    // Closes the segment, writes the checkpoint when it changed and lets the
    // lock go. A lane other than the first that holds nothing any more leaves
    // no file behind.
    ~JournalLane();
    JournalLane(const JournalLane&) = delete;
    JournalLane& operator=(const JournalLane&) = delete;

    // Reads the lane: appends the records not yet done to `unsent`, in
    // sequence order, and removes or moves aside the segments that hold none.
    void recover(std::vector<Record>& unsent);

    // Writes the record to the newest segment, or to a new one when that is
    // past `maxFileSize`, and gives it its lane and sequence number. False,
    // with the cause in `error`, when it cannot be written: nothing of it
    // stays, and record.seq is 0.
    [[nodiscard]] bool append(Record& record, size_t maxFileSize, std::string& error);

    // Marks records done, rewrites the checkpoint and removes the segments
    // that hold nothing else. Unknown numbers are ignored.
    void markDone(const std::vector<uint64_t>& seqs);

    uint32_t number() const { return number_; }
    // The bytes of the segments that hold records not yet done.
    size_t bytes() const;
    size_t unsentCount() const { return unsent_.size(); }

    // The bytes that the record takes in a segment.
    static size_t FrameBytes(const Record& record);

private:
    struct Segment {
        std::filesystem::path path;
        size_t bytes = 0;        // the file's size
        size_t goodEnd = 0;      // the end of its last good record
        size_t unsent = 0;       // records not yet done
        bool isDamaged = false;  // moved aside rather than removed when spent
    };

    JournalLane(uint32_t number, std::filesystem::path path, bool forceFlush, int lockFd);

    // Makes the newest segment the one appended to, when it is not damaged
    // and `frameBytes` more fit in `maxFileSize`; cuts a torn last write.
    [[nodiscard]] bool resumeNewest(size_t frameBytes, size_t maxFileSize);
    [[nodiscard]] bool startSegment(std::string& error);
    void closeCurrent();
    void removeSpentSegments();
    // Removes a segment that holds nothing unsent, or moves it aside when
    // damaged.
    void retire(const Segment& segment);
    // Renames a damaged segment to "<its name>.damaged" (".damaged.2", ...
    // when taken); one that cannot be renamed stays where it is.
    void moveAside(const std::filesystem::path& path);
    // Writes the checkpoint when it differs from the one on the disk; a
    // failure is told once until a write succeeds again.
    void writeCheckpoint();
    std::string checkpointText() const;
    std::filesystem::path segmentPath(uint64_t number) const;

    const uint32_t number_;
    const std::filesystem::path path_;
    const bool forceFlush_;
    int lockFd_ = -1;
    std::map<uint64_t, Segment> segments_;  // by segment number
    std::map<uint64_t, uint64_t> unsent_;   // sequence number => segment number
    uint64_t nextSeq_ = 1;
    uint64_t nextSegment_ = 1;
    uint64_t current_ = 0;  // the segment appended to; 0 until the first append
    int currentFd_ = -1;
    std::string writtenCheckpoint_;  // as on the disk; empty when unknown
    bool isCheckpointFailing_ = false;
};

}  // namespace logproducer
