/*
 * Exercises the on-disk journal directly: records are appended, marked done by (lane, seq) pairs,
 * and a later opening of the same path hands back, through the `unsent` vector, every record not
 * yet marked done. The tests check that numbering continues across openings and that segments
 * ".1", ".2", … roll over by size and vanish once all their records are done. They also check
 * refusals at the limits and the single trace that reports them, one lane per writer and the
 * takeover of lanes whose writer has gone. The last tests recover from a committed version-one
 * journal with deliberate damage. Each case works in its own temporary folder, so files left by
 * one never reach another.
 */
#include "Journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "halvorin_test/TempDir.h"

namespace logproducer {
namespace {

namespace fs = std::filesystem;
using halvorin_test::ReadFile;
using halvorin_test::TempDir;
using halvorin_test::WriteFile;
using logproducer_test::FilesIn;
using logproducer_test::TraceCapture;

// Name of the checkpoint file in the committed journal-v1 folder; its segments carry this name
// with ".1" and ".2" appended.
constexpr const char* kGoldenName = "events_log.dat";

// Builds a two-string record ("event", value) with a fixed time, so a record read back can be
// compared field by field; seq and lane are left for append to fill in.
Record MakeRecord(const std::string& value, int64_t time = 1700000000) {
    Record record;
    record.time = time;
    record.texts = {"event", value};
    return record;
}

// Keeps only the sequence numbers, as a set, so a test can compare what came back without
// depending on the order of the returned records; the lane is ignored.
std::set<uint64_t> SeqsOf(const std::vector<Record>& records) {
    std::set<uint64_t> seqs;
    for (const Record& record : records) {
        seqs.insert(record.seq);
    }
    return seqs;
}

class JournalTest : public ::testing::Test {
protected:
    // Opens the journal at path_; a failed open is reported with the journal's error text but
    // still returns null, so callers ASSERT on the result before using it.
    std::unique_ptr<Journal> open(std::vector<Record>& unsent, const Journal::Limits& limits = {}) {
        std::string error;
        auto journal = Journal::open(path_, limits, unsent, error);
        EXPECT_TRUE(journal) << error;
        return journal;
    }

    TempDir dir_;
    // Only the temporary folder exists beforehand; the FilesIn checks show that opening creates
    // "logsdk" and puts the lock file, checkpoint and segments there.
    fs::path path_ = dir_ / "logsdk" / "client-sdk_log.dat";
};

// The first opening appends records 1, 2 and 3 and marks only the first done. The second opening
// must return 2 and 3 with their texts and time, and its next append must continue at 4 rather
// than restart at 1.
TEST_F(JournalTest, KeepsUnsentRecordsAcrossOpenings) {
    {
        std::vector<Record> unsent;
        auto journal = open(unsent);
        ASSERT_TRUE(journal);
        EXPECT_TRUE(unsent.empty());
        for (const char* value : {"one", "two", "three"}) {
            Record record = MakeRecord(value);
            ASSERT_EQ(journal->append(record), LOG_PRODUCER_OK);
        }
        // A mark is {lane, seq}; lane 1 belongs to the only writer, so this marks record "one"
        // done.
        journal->markDone({{1, 1}});
    }
    std::vector<Record> unsent;
    auto journal = open(unsent);
    ASSERT_TRUE(journal);
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].seq, 2u);
    EXPECT_EQ(unsent[0].texts, (std::vector<std::string>{"event", "two"}));
    EXPECT_EQ(unsent[0].time, 1700000000);
    EXPECT_EQ(unsent[1].seq, 3u);
    Record next = MakeRecord("four");
    ASSERT_EQ(journal->append(next), LOG_PRODUCER_OK);
    EXPECT_EQ(next.seq, 4u);
}

// Checks that a segment file is deleted only when every record in it is done, and that the
// checkpoint file appears with the first markDone.
TEST_F(JournalTest, RemovesSegmentsOnceEverythingInThemIsDone) {
    Journal::Limits limits;
    // With 8 bytes of magic plus two records of 48 bytes per segment, the five records fill
    // segment 1 (records 1–2), segment 2 (3–4) and segment 3 (5).
    limits.maxFileSize = 104;  // the magic and two records of this size
    std::vector<Record> unsent;
    auto journal = open(unsent, limits);
    ASSERT_TRUE(journal);
    std::vector<JournalMark> marks;
    for (int i = 0; i < 5; ++i) {
        Record record = MakeRecord("value-" + std::to_string(i));
        ASSERT_EQ(journal->append(record), LOG_PRODUCER_OK);
        marks.push_back({record.lane, record.seq});
    }
    // No checkpoint yet: nothing is done.
    EXPECT_EQ(FilesIn(path_.parent_path()),
              (std::set<std::string>{"client-sdk_log.dat.lock", "client-sdk_log.dat.1",
                                     "client-sdk_log.dat.2", "client-sdk_log.dat.3"}));
    // Records 1–3 done empties segment 1 only: segment 2 still holds record 4, so it stays.
    journal->markDone({marks[0], marks[1], marks[2]});
    EXPECT_EQ(FilesIn(path_.parent_path()),
              (std::set<std::string>{"client-sdk_log.dat", "client-sdk_log.dat.lock",
                                     "client-sdk_log.dat.2", "client-sdk_log.dat.3"}));
    journal->markDone({marks[3], marks[4]});
    // Closing after the last marks leaves only the checkpoint and the lock file; segments 2 and 3
    // are gone.
    journal.reset();
    EXPECT_EQ(FilesIn(path_.parent_path()),
              (std::set<std::string>{"client-sdk_log.dat", "client-sdk_log.dat.lock"}));
}

// Each row makes one limit tight and leaves the others loose; the journal must refuse the newest
// records rather than drop older ones, and it must report the count once.
TEST_F(JournalTest, RefusesTheNewestRecordsBeyondItsLimitsAndSaysHowManyOnce) {
    struct Row {
        const char* name;
        size_t maxFileSize;
        size_t maxBytes;
        size_t maxLogCount;
        size_t accepted;  // of six records, 48 bytes each in a segment after its 8
    };
    // Worked rows: a log count of 3 takes three of the six. 8 + 4×48 = 200 bytes hold exactly four
    // records. Segments of 104 bytes hold two records each; two full segments use 208 of the 218
    // bytes allowed, and a third would need another 56, so four. A 10-byte segment limit gives
    // each record its own 56-byte segment, and 168 bytes allow three.
    const Row rows[] = {
        {"log count", 1024 * 1024, 10 * 1024 * 1024, 3, 3},
        {"bytes of one segment", 1024 * 1024, 8 + 4 * 48, 65536, 4},
        {"bytes of small segments", 8 + 2 * 48, 2 * (8 + 2 * 48) + 10, 65536, 4},
        {"bytes of one record per segment", 10, 3 * (8 + 48), 65536, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TraceCapture trace;
        TempDir dir;
        Journal::Limits limits;
        limits.maxFileSize = row.maxFileSize;
        limits.maxBytes = row.maxBytes;
        limits.maxLogCount = row.maxLogCount;
        std::vector<Record> unsent;
        std::string error;
        auto journal = Journal::open(dir / "journal.dat", limits, unsent, error);
        ASSERT_TRUE(journal) << error;
        size_t accepted = 0;
        std::vector<JournalMark> marks;
        for (int i = 0; i < 6; ++i) {
            Record record = MakeRecord("value-" + std::to_string(i));
            const log_producer_result result = journal->append(record);
            if (result == LOG_PRODUCER_OK) {
                ++accepted;
                marks.push_back({record.lane, record.seq});
            } else {
                EXPECT_EQ(result, LOG_PRODUCER_JOURNAL_FULL);
                // A refused record keeps seq 0, so the caller can tell that it was never numbered.
                EXPECT_EQ(record.seq, 0u);
            }
        }
        EXPECT_EQ(accepted, row.accepted);
        // While refusals go on, nothing is traced yet; the count is told only once room comes
        // back.
        EXPECT_TRUE(trace.containing("newest records refused").empty());
        // Room comes back once records are done; then the refusals are told.
        journal->markDone(marks);
        Record more = MakeRecord("more-1");
        EXPECT_EQ(journal->append(more), LOG_PRODUCER_OK);
        const std::vector<std::string> said = trace.containing("newest records refused");
        ASSERT_EQ(said.size(), 1u);
        // The one trace line must carry the number refused, 6 minus the number accepted.
        EXPECT_NE(said[0].find(": " + std::to_string(6 - row.accepted) + " newest records"),
                  std::string::npos)
            << said[0];
        // A further accepted append must not repeat the report.
        Record another = MakeRecord("more-2");
        EXPECT_EQ(journal->append(another), LOG_PRODUCER_OK);
        EXPECT_EQ(trace.containing("newest records refused").size(), 1u);
    }
}

TEST_F(JournalTest, ARecordLargerThanTheWholeJournalIsRefused) {
    Journal::Limits limits;
    // 40 bytes is below the 8 of magic plus the 48 of this one record, so even an empty journal
    // cannot take it.
    limits.maxBytes = 40;
    std::vector<Record> unsent;
    auto journal = open(unsent, limits);
    ASSERT_TRUE(journal);
    Record record = MakeRecord("value");
    EXPECT_EQ(journal->append(record), LOG_PRODUCER_JOURNAL_FULL);
}

// Twelve openings each add one record and mark none done, so run n opens with n unsent records;
// after run 5, a partial frame is appended to segment 1 by hand.
TEST_F(JournalTest, ReopeningAppendsToTheNewestSegmentAfterCuttingATornWrite) {
    for (int run = 0; run < 12; ++run) {
        std::vector<Record> unsent;
        auto journal = open(unsent);
        ASSERT_TRUE(journal);
        EXPECT_EQ(unsent.size(), static_cast<size_t>(run));
        Record record = MakeRecord("run-" + std::to_string(run));
        ASSERT_EQ(journal->append(record), LOG_PRODUCER_OK);
        journal.reset();
        if (run == 5) {
            // A write cut short: the start of a frame.
            const fs::path segment = path_.string() + ".1";
            // The bytes go right after the last complete frame, where a write stopped partway
            // would leave them.
            ASSERT_TRUE(WriteFile(segment, ReadFile(segment) + std::string("\x30\0\0", 3)));
        }
    }
    std::vector<Record> unsent;
    auto journal = open(unsent);
    ASSERT_TRUE(journal);
    // All twelve records come back, including those written after the cut, and segment 1 is still
    // the only segment. So reopening trims the partial bytes and goes on appending to the newest
    // segment instead of starting a new one.
    ASSERT_EQ(unsent.size(), 12u);
    EXPECT_EQ(unsent[11].texts[1], "run-11");
    EXPECT_EQ(FilesIn(path_.parent_path()),
              (std::set<std::string>{"client-sdk_log.dat.lock", "client-sdk_log.dat.1"}));
}

// Two journals are open on one path at once. The second gets lane 2 and numbers its records from 1
// again, and its segments are named ".lane2.N".
TEST_F(JournalTest, EachWriterHasALaneAndLanesLeftBehindAreTakenOver) {
    std::vector<Record> unsent;
    auto first = open(unsent);
    ASSERT_TRUE(first);
    Record one = MakeRecord("one");
    ASSERT_EQ(first->append(one), LOG_PRODUCER_OK);
    EXPECT_EQ(one.lane, 1u);
    {
        // The second writer receives nothing: lane 1's writer is still open, so its records are
        // not handed over.
        auto second = open(unsent);
        ASSERT_TRUE(second);
        EXPECT_TRUE(unsent.empty());
        Record two = MakeRecord("two");
        ASSERT_EQ(second->append(two), LOG_PRODUCER_OK);
        EXPECT_EQ(two.lane, 2u);
        EXPECT_EQ(two.seq, 1u);
        // While its writer lives, a lane is not taken over.
        first->adoptOrphans(unsent);
        EXPECT_TRUE(unsent.empty());
    }
    // Closing the second writer leaves its segment behind, because its record is not done.
    EXPECT_TRUE(fs::exists(path_.string() + ".lane2.1"));
    // Now the first journal takes lane 2 over. The adopted record keeps lane 2 and its own seq,
    // which is the mark that markDone needs.
    first->adoptOrphans(unsent);
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].texts[1], "two");
    EXPECT_EQ(unsent[0].lane, 2u);
    // A third writer finds nothing left to take.
    std::vector<Record> third;
    // The third journal is opened and closed within this statement; it finds nothing left to
    // adopt, since lane 2 has already been taken.
    EXPECT_TRUE(open(third));
    EXPECT_TRUE(third.empty());

    // Marking the adopted record done through the first journal deletes the lane-2 segment.
    first->markDone({{unsent[0].lane, unsent[0].seq}});
    EXPECT_EQ(FilesIn(path_.parent_path()),
              (std::set<std::string>{"client-sdk_log.dat.lock", "client-sdk_log.dat.1"}));
    first.reset();
    std::vector<Record> after;
    // Lane 1's record "one" was never marked done, so after its writer closes, a new opening hands
    // it back.
    EXPECT_TRUE(open(after));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].texts[1], "one");
}

// The committed journal-v1 (see tests/data/make_journal_v1.py): records 1 and
// 3 done, 2, 4, 5 and 6 not; segment 1 holds 1 to 4 (frames at 8, 52, 117
// and 163), segment 2 holds 5 and 6 (frames at 8 and 53).
TEST_F(JournalTest, ReadsVersionOneFilesAndSkipsOnlyWhatIsDamaged) {
    const fs::path golden = fs::path(HALVORIN_TEST_DATA_DIR) / "journal-v1";
    // Where the bytes of segment 1 are afterwards.
    enum class Place { IN_PLACE, ASIDE };
    // One case: the damage done to the copied files before opening, the seqs expected back and
    // where segment 1's bytes must end up.
    struct Row {
        const char* name;
        std::function<void(const fs::path& checkpoint)> damage;
        std::set<uint64_t> unsent;
        Place firstSegment;
    };
    // XOR with a nonzero mask always changes the byte, whatever its value was.
    auto flipByte = [](const fs::path& file, size_t offset) {
        std::string bytes = ReadFile(file);
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5a);
        WriteFile(file, bytes);
    };
    // Offsets are read against the frame starts above: segment 1 has frames at 8, 52, 117 and 163,
    // and segment 2 at 8 and 53. So 95 lies in record 6 and 70 in record 2. Offsets 52 and 55 fall
    // in record 2's 4-byte length, and 11 in record 5's length. Offsets 30, 70, 130 and 180 hit
    // records 1 to 4 in turn. Records after a damaged one are still expected to be read.
    const Row rows[] = {
        {"as written", [](const fs::path&) {}, {2, 4, 5, 6}, Place::IN_PLACE},
        {"last record cut short",
         [](const fs::path& p) {
             // Dropping the last 3 bytes leaves record 6 incomplete, so only record 6 is lost.
             const std::string bytes = ReadFile(p.string() + ".2");
             WriteFile(p.string() + ".2", bytes.substr(0, bytes.size() - 3));
         },
         {2, 4, 5},
         Place::IN_PLACE},
        {"bad checksum in the last record",
         [&](const fs::path& p) { flipByte(p.string() + ".2", 95); },
         {2, 4, 5},
         Place::IN_PLACE},
        {"bad checksum in the second record",
         [&](const fs::path& p) { flipByte(p.string() + ".1", 70); },
         {4, 5, 6},
         Place::IN_PLACE},
        {"bad checksums in every record",
         [&](const fs::path& p) {
             // With every frame of segment 1 bad, its unsent records 2 and 4 are lost and the
             // segment is moved aside.
             for (const size_t offset : {30, 70, 130, 180}) {
                 flipByte(p.string() + ".1", offset);
             }
         },
         {5, 6},
         Place::ASIDE},
        {"length of the second record made shorter, good records after",
         [&](const fs::path& p) { flipByte(p.string() + ".1", 52); },
         {4, 5, 6},
         Place::IN_PLACE},
        {"length of the second record made huge, good records after",
         [&](const fs::path& p) { flipByte(p.string() + ".1", 55); },
         {4, 5, 6},
         Place::IN_PLACE},
        {"length of the first record of the last segment beyond the file",
         [&](const fs::path& p) { flipByte(p.string() + ".2", 11); },
         {2, 4, 6},
         Place::IN_PLACE},
        {"segment with a bad magic",
         [&](const fs::path& p) { flipByte(p.string() + ".1", 0); },
         {2, 4, 5, 6},
         Place::IN_PLACE},
        {"segment header and the first record's header overwritten",
         [](const fs::path& p) {
             // Zeroes the 8-byte magic and the first frame's 8-byte header; only record 1 is hit,
             // and it is already done, so every unsent record still returns.
             std::string bytes = ReadFile(p.string() + ".1");
             bytes.replace(0, 16, std::string(16, '\0'));
             WriteFile(p.string() + ".1", bytes);
         },
         {2, 4, 5, 6},
         Place::IN_PLACE},
        {"segment that cannot be read",
         [](const fs::path& p) {
             // A directory where segment 1 should be cannot be read as a file: its records 2 and 4
             // are lost and it is moved aside.
             fs::remove(p.string() + ".1");
             fs::create_directory(p.string() + ".1");
         },
         {5, 6},
         Place::ASIDE},
        {"checkpoint missing",
         [](const fs::path& p) { fs::remove(p); },
         {1, 2, 3, 4, 5, 6},
         Place::IN_PLACE},
        {"checkpoint not JSON",
         [](const fs::path& p) { WriteFile(p, "{\"low\":"); },
         {1, 2, 3, 4, 5, 6},
         Place::IN_PLACE},
        {"checkpoint range below its low",
         [](const fs::path& p) {
             // A sent range below "low" must make the whole checkpoint unusable, so the done
             // records 1 and 3 come back as well, as in the missing and non-JSON rows.
             WriteFile(p,
                       R"({"format":"halvorin-log-journal","version":1,"low":4,"sent":[[3,3]]})");
         },
         {1, 2, 3, 4, 5, 6},
         Place::IN_PLACE},
        {"checkpoint of another version",
         [](const fs::path& p) {
             // An unknown version is treated like no checkpoint: all six records are returned.
             WriteFile(p, R"({"format":"halvorin-log-journal","version":2,"low":2,"sent":[]})");
         },
         {1, 2, 3, 4, 5, 6},
         Place::IN_PLACE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // Each row damages its own copy in a fresh folder, so the committed files stay untouched.
        for (const auto& entry : fs::directory_iterator(golden)) {
            fs::copy_file(entry.path(), dir / entry.path().filename().string());
        }
        const fs::path checkpoint = dir / kGoldenName;
        row.damage(checkpoint);
        std::vector<Record> unsent;
        std::string error;
        auto journal = Journal::open(checkpoint, {}, unsent, error);
        ASSERT_TRUE(journal) << error;
        EXPECT_EQ(SeqsOf(unsent), row.unsent);
        Record next = MakeRecord("seven");
        ASSERT_EQ(journal->append(next), LOG_PRODUCER_OK);
        // The next seq lies above every returned one, so neither a lost frame nor a lost
        // checkpoint leads to a number being used twice.
        EXPECT_GT(next.seq, *row.unsent.rbegin());
        EXPECT_EQ(fs::exists(dir / "events_log.dat.1"), row.firstSegment == Place::IN_PLACE);
        EXPECT_EQ(fs::exists(dir / "events_log.dat.1.damaged"), row.firstSegment == Place::ASIDE);
        // Record 2, which has non-ASCII text and its own time, must come back intact in every row
        // that returns it.
        for (const Record& record : unsent) {
            if (record.seq == 2) {
                EXPECT_EQ(record.texts,
                          (std::vector<std::string>{"event", "two", "detail", "Grüße"}));
                EXPECT_EQ(record.time, 1700000002);
            }
        }
    }
}

TEST_F(JournalTest, DamagedSegmentIsMovedAsideOnceItsRecordsAreDone) {
    const fs::path golden = fs::path(HALVORIN_TEST_DATA_DIR) / "journal-v1";
    for (const auto& entry : fs::directory_iterator(golden)) {
        fs::copy_file(entry.path(), dir_ / entry.path().filename().string());
    }
    const fs::path checkpoint = dir_ / kGoldenName;
    // Record 2's length is wrong; 4 is still to be sent from segment 1.
    std::string bytes = ReadFile(checkpoint.string() + ".1");
    // Byte 52 is the start of record 2's length, as in the golden test's "made shorter" row;
    // record 4 after it must still be read.
    bytes[52] = static_cast<char>(bytes[52] ^ 0x5a);
    WriteFile(checkpoint.string() + ".1", bytes);
    std::vector<Record> unsent;
    std::string error;
    auto journal = Journal::open(checkpoint, {}, unsent, error);
    ASSERT_TRUE(journal) << error;
    ASSERT_EQ(SeqsOf(unsent), (std::set<uint64_t>{4, 5, 6}));
    // Record 4 is in segment 1, and records 5 and 6 are in segment 2. Once all three are done,
    // both segments go, but the damaged segment 1 is renamed to ".damaged" instead of being
    // deleted.
    journal->markDone({{1, 4}, {1, 5}, {1, 6}});
    EXPECT_EQ(FilesIn(dir_.path()), (std::set<std::string>{"events_log.dat", "events_log.dat.lock",
                                                           "events_log.dat.1.damaged"}));
    // The renamed file keeps the damaged bytes unchanged.
    EXPECT_EQ(ReadFile(checkpoint.string() + ".1.damaged"), bytes);

    // A later damaged segment of the same number keeps the first one too.
    journal.reset();
    // A junk segment 1 written later is also moved aside, as ".1.damaged.2", because ".1.damaged"
    // is already taken and must not be overwritten.
    WriteFile(checkpoint.string() + ".1", "not a segment");
    journal = Journal::open(checkpoint, {}, unsent, error);
    ASSERT_TRUE(journal) << error;
    EXPECT_EQ(ReadFile(checkpoint.string() + ".1.damaged.2"), "not a segment");
    EXPECT_EQ(ReadFile(checkpoint.string() + ".1.damaged"), bytes);
}

}  // namespace
}  // namespace logproducer
