/*
 * Opens one writer's share of a journal and keeps its totals. Opening tries the lane locks 1 to 64
 * in order, keeps the first one it gets as this writer's own lane and recovers it, then takes over
 * the unlocked lanes it finds in the folder. append checks the limits against the sum of every
 * lane held, but writes only to the own lane. markDone sorts marks by lane, and lets a taken-over
 * lane go once it is empty. refused_ gathers refusals until a later successful append, or the
 * destructor, reports them.
 */
#include "Journal.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "JournalLane.h"
#include "Trace.h"

namespace logproducer {

namespace {

// More writers at once than any run of the setup program has.
constexpr uint32_t kMostLanes = 64;
constexpr char kLaneInfix[] = ".lane";

// The folder of a journal file: "logs/a.dat" => "logs", "a.dat" => ".".
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The lane that a file of the journal `name` belongs to; 0 for another file.
//   "a.dat", "a.dat.3", "a.dat.lock"  => 1
//   "a.dat.lane2", "a.dat.lane2.lock" => 2
//   "b.dat", "a.dat.lane", "a.dat.x"  => 0
uint32_t LaneOfFile(const std::string& name, const std::string& file) {
    // Any file not starting with the journal's name belongs to no lane.
    if (file.compare(0, name.size(), name) != 0) {
        return 0;
    }
    const std::string rest = file.substr(name.size());
    // Lane 1 holds the bare name, its lock and its segments ("<name>.<digits>").
    if (rest.empty() || rest == ".lock" ||
        (rest.size() > 1 && rest[0] == '.' &&
         rest.find_first_not_of("0123456789", 1) == std::string::npos)) {
        return 1;
    }
    const size_t infix = std::char_traits<char>::length(kLaneInfix);
    if (rest.compare(0, infix, kLaneInfix) != 0) {
        return 0;
    }
    const size_t end = rest.find('.', infix);
    // The digits run up to the next '.', so ".lane2.lock" yields "2"; with no further '.', the
    // rest of the string is taken.
    const std::string digits = rest.substr(infix, end == std::string::npos ? end : end - infix);
    // Leading zeros are refused, so "lane02" is no lane. Nine digits at most keeps stoul from
    // overflowing.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const unsigned long number = std::stoul(digits);
    // Lane 1 never carries the infix, so "a.dat.lane1" gives 0, as does any number above
    // kMostLanes.
    return number >= 2 && number <= kMostLanes ? static_cast<uint32_t>(number) : 0;
}

}  // namespace

std::unique_ptr<Journal> Journal::open(const std::filesystem::path& path, const Limits& limits,
                                       std::vector<Record>& unsent, std::string& error) {
    if (!path.has_filename()) {
        error = "the persistent file path " + path.string() + " names no file";
        return nullptr;
    }
    std::error_code folderError;
    std::filesystem::create_directories(FolderOf(path), folderError);
    if (folderError) {
        error =
            "cannot create the folder " + FolderOf(path).string() + ": " + folderError.message();
        return nullptr;
    }
    std::unique_ptr<Journal> journal(new Journal(path, limits));
    // Only a lock held by someone else moves on to the next number. Any other failure ends the
    // open with the error that lock set.
    for (uint32_t number = 1; number <= kMostLanes; ++number) {
        bool isHeld = false;
        std::unique_ptr<JournalLane> lane =
            JournalLane::lock(number, journal->lanePath(number), limits.forceFlush, isHeld, error);
        if (lane) {
            lane->recover(unsent);
            journal->own_ = number;
            journal->lanes_.emplace(number, std::move(lane));
            break;
        }
        if (!isHeld) {
            return nullptr;
        }
    }
    if (journal->own_ == 0) {
        error = "every lane of the journal " + path.string() + " is held by another writer";
        return nullptr;
    }
    // The own lane is already in lanes_ here, so it counts toward the limits and adoption skips
    // it.
    journal->adoptOrphans(unsent);
    return journal;
}

Journal::Journal(std::filesystem::path path, const Limits& limits)
    : path_(std::move(path)), limits_(limits) {}

// Runs before lanes_ is destroyed, so the report comes before the lanes close.
Journal::~Journal() { reportRefusals(); }

std::filesystem::path Journal::lanePath(uint32_t number) const {
    return number == 1
               ? path_
               : std::filesystem::path(path_.string() + kLaneInfix + std::to_string(number));
}

std::vector<uint32_t> Journal::listLanes() const {
    std::vector<uint32_t> numbers;
    const std::string name = path_.filename().string();
    std::error_code error;
    // A listing error ends the loop quietly, leaving only the lanes seen so far.
    for (std::filesystem::directory_iterator it(FolderOf(path_), error), end; !error && it != end;
         it.increment(error)) {
        const uint32_t number = LaneOfFile(name, it->path().filename().string());
        if (number != 0) {
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    // A lane has several files, so each number is kept once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

size_t Journal::heldBytes() const {
    size_t total = 0;
    for (const auto& entry : lanes_) {
        total += entry.second->bytes();
    }
    return total;
}

size_t Journal::heldCount() const {
    size_t total = 0;
    for (const auto& entry : lanes_) {
        total += entry.second->unsentCount();
    }
    return total;
}

void Journal::adoptOrphans(std::vector<Record>& unsent) {
    for (const uint32_t number : listLanes()) {
        // The limits are checked before each lane, not after. One adopted lane can pass them; the
        // rest wait for a later call.
        if (heldBytes() >= limits_.maxBytes || heldCount() >= limits_.maxLogCount) {
            return;  // the rest waits until there is room
        }
        if (lanes_.count(number) != 0) {
            continue;
        }
        bool isHeld = false;
        std::string error;
        std::unique_ptr<JournalLane> lane =
            JournalLane::lock(number, lanePath(number), limits_.forceFlush, isHeld, error);
        if (!lane) {
            continue;  // its writer still runs, or it cannot be had: left as it is
        }
        const size_t before = unsent.size();
        lane->recover(unsent);
        // A lane with nothing unsent is dropped here, which closes it and releases its lock.
        if (lane->unsentCount() > 0) {
            Trace("taking over %zu unsent records of the journal lane %s", unsent.size() - before,
                  lanePath(number).c_str());
            lanes_.emplace(number, std::move(lane));
        }
    }
}

log_producer_result Journal::append(Record& record) {
    // Cleared first, so every refused or failed record leaves with seq 0.
    record.seq = 0;
    record.lane = 0;
    // Both totals cover every lane held. Example: with maxLogCount 65536 and 65536 records held,
    // the next record is refused.
    if (heldCount() >= limits_.maxLogCount ||
        heldBytes() + JournalLane::FrameBytes(record) > limits_.maxBytes) {
        ++refused_;
        return LOG_PRODUCER_JOURNAL_FULL;
    }
    std::string error;
    // own_ is always in lanes_, because markDone never erases it.
    if (!lanes_.at(own_)->append(record, limits_.maxFileSize, error)) {
        // Only the first failure of a run is traced; a later success clears the flag.
        if (!isFailing_) {
            Trace("%s; records are kept in memory until the journal takes them again",
                  error.c_str());
        }
        isFailing_ = true;
        return LOG_PRODUCER_PERSIST_ERROR;
    }
    isFailing_ = false;
    // A write that succeeds shows room came back, so the refusals are told now.
    reportRefusals();
    return LOG_PRODUCER_OK;
}

void Journal::markDone(const std::vector<JournalMark>& marks) {
    // Grouping by lane hands each lane a single markDone call, and so one checkpoint write.
    std::map<uint32_t, std::vector<uint64_t>> byLane;
    for (const JournalMark& mark : marks) {
        byLane[mark.lane].push_back(mark.seq);
    }
    for (const auto& [number, seqs] : byLane) {
        auto found = lanes_.find(number);
        if (found == lanes_.end()) {
            continue;
        }
        found->second->markDone(seqs);
        // The own lane stays even when empty, since append writes to it.
        if (number != own_ && found->second->unsentCount() == 0) {
            lanes_.erase(found);
        }
    }
}

void Journal::reportRefusals() {
    if (refused_ == 0) {
        return;
    }
    Trace(
        "the journal %s was full (at most %zu bytes and %zu records): %zu newest records "
        "refused",
        path_.c_str(), limits_.maxBytes, limits_.maxLogCount, refused_);
    refused_ = 0;
}

}  // namespace logproducer
