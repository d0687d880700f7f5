#include "JournalLane.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "Trace.h"

namespace logproducer {

namespace {

constexpr char kSegmentMagic[] = "HLVJSEG1";
constexpr size_t kMagicSize = sizeof(kSegmentMagic) - 1;
constexpr size_t kFrameHeaderSize = 8;                   // payload length, CRC-32
constexpr size_t kMaxPayloadBytes = 256u * 1024 * 1024;  // larger frames are damage
constexpr size_t kMinPayloadBytes = 20;                  // sequence, time, text count
constexpr uintmax_t kMaxFileRead = 1024u * 1024 * 1024;  // larger files are not read
constexpr const char* kCheckpointFormat = "halvorin-log-journal";
constexpr int kCheckpointVersion = 1;

// Which sequence numbers are done, as read from the checkpoint.
struct Checkpoint {
    uint64_t low = 0;                                 // every number below is done
    std::vector<std::pair<uint64_t, uint64_t>> sent;  // sorted, disjoint, above low

    bool isDone(uint64_t seq) const {
        if (seq < low) {
            return true;
        }
        auto after =
            std::upper_bound(sent.begin(), sent.end(), seq,
                             [](uint64_t value, const std::pair<uint64_t, uint64_t>& range) {
                                 return value < range.first;
                             });
        return after != sent.begin() && seq <= std::prev(after)->second;
    }
    // The first number that the checkpoint says nothing about.
    uint64_t end() const { return sent.empty() ? low : std::max(low, sent.back().second + 1); }
};

std::string Errno() { return std::strerror(errno); }

void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

void PutU64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Little-endian integers and byte runs from a buffer; every read checks that
// the buffer holds what it takes.
class Reader {
public:
    Reader(const char* data, size_t size) : data_(data), left_(size) {}

    bool u32(uint32_t& value) {
        uint64_t wide = 0;
        if (!take(4, wide)) {
            return false;
        }
        value = static_cast<uint32_t>(wide);
        return true;
    }
    bool u64(uint64_t& value) { return take(8, value); }
    bool text(size_t size, std::string& value) {
        if (size > left_) {
            return false;
        }
        value.assign(data_, size);
        data_ += size;
        left_ -= size;
        return true;
    }
    size_t left() const { return left_; }

private:
    bool take(size_t size, uint64_t& value) {
        if (size > left_) {
            return false;
        }
        value = 0;
        for (size_t i = 0; i < size; ++i) {
            value |= static_cast<uint64_t>(static_cast<unsigned char>(data_[i])) << (8 * i);
        }
        data_ += size;
        left_ -= size;
        return true;
    }

    const char* data_;
    size_t left_;
};

uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string EncodeFrame(const Record& record, uint64_t seq) {
    std::string payload;
    PutU64(payload, seq);
    PutU64(payload, static_cast<uint64_t>(record.time));
    PutU32(payload, static_cast<uint32_t>(record.texts.size()));
    for (const std::string& text : record.texts) {
        PutU32(payload, static_cast<uint32_t>(text.size()));
        payload += text;
    }
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    PutU32(frame, static_cast<uint32_t>(payload.size()));
    PutU32(frame, Crc32(payload));
    return frame + payload;
}

bool DecodePayload(const std::string& payload, Record& record) {
    Reader reader(payload.data(), payload.size());
    uint64_t time = 0;
    uint32_t count = 0;
    if (!reader.u64(record.seq) || !reader.u64(time) || !reader.u32(count)) {
        return false;
    }
    // Each text takes at least its length field.
    if (count % 2 != 0 || count > reader.left() / 4) {
        return false;
    }
    record.time = static_cast<int64_t>(time);
    record.texts.resize(count);
    for (std::string& text : record.texts) {
        uint32_t size = 0;
        if (!reader.u32(size) || !reader.text(size, text)) {
            return false;
        }
    }
    return reader.left() == 0 && record.seq != 0;
}

// What lies at an offset of a segment.
enum class Frame {
    VALID,      // a whole frame whose checksum and payload are right
    RUNS_PAST,  // a frame header whose length runs past the data
    BAD,        // anything else: no frame, or a frame whose bytes are wrong
};

// Reads the frame at `offset`; for a VALID one fills `record` and `size`
// (header and payload).
Frame ReadFrame(const std::string& data, size_t offset, Record& record, size_t& size) {
    if (data.size() - offset < kFrameHeaderSize) {
        return Frame::RUNS_PAST;
    }
    Reader header(data.data() + offset, kFrameHeaderSize);
    uint32_t length = 0;
    uint32_t crc = 0;
    static_cast<void>(header.u32(length));
    static_cast<void>(header.u32(crc));
    if (length < kMinPayloadBytes || length > kMaxPayloadBytes) {
        return Frame::BAD;
    }
    if (length > data.size() - offset - kFrameHeaderSize) {
        return Frame::RUNS_PAST;
    }
    const std::string payload = data.substr(offset + kFrameHeaderSize, length);
    if (Crc32(payload) != crc || !DecodePayload(payload, record)) {
        return Frame::BAD;
    }
    size = kFrameHeaderSize + length;
    return Frame::VALID;
}

// The offset of the first valid frame at or after `from`; npos when none.
size_t NextFrame(const std::string& data, size_t from) {
    for (size_t offset = from; offset + kFrameHeaderSize <= data.size(); ++offset) {
        Record record;
        size_t size = 0;
        if (ReadFrame(data, offset, record, size) == Frame::VALID) {
            return offset;
        }
    }
    return std::string::npos;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileRead) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        written += static_cast<size_t>(result);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The folder of a journal file: "logs/a.dat" => "logs", "a.dat" => ".".
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The checkpoint's text: every number below `low` is done, and so is every
// number of `sent`.
std::string CheckpointText(uint64_t low, const nlohmann::json& sent) {
    const nlohmann::json checkpoint = {{"format", kCheckpointFormat},
                                       {"version", kCheckpointVersion},
                                       {"low", low},
                                       {"sent", sent}};
    return checkpoint.dump();
}

// The checkpoint at `path`; "nothing done" when it is missing or not valid.
// `text` is what the file says: its text when valid, an empty checkpoint's
// when it is missing (the same), else empty (to be written again).
Checkpoint ReadCheckpoint(const std::filesystem::path& path, std::string& text) {
    Checkpoint checkpoint;
    text.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        text = CheckpointText(1, nlohmann::json::array());
        return checkpoint;
    }
    if (!ReadWholeFile(path, text)) {
        text.clear();
        Trace("cannot read the journal checkpoint %s; resending what its segments hold",
              path.c_str());
        return checkpoint;
    }
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    Checkpoint read;
    bool valid = json.is_object() && json.value("format", "") == kCheckpointFormat &&
                 json.contains("version") && json["version"] == kCheckpointVersion &&
                 json.contains("low") && json["low"].is_number_unsigned() &&
                 json.contains("sent") && json["sent"].is_array();
    if (valid) {
        read.low = json["low"].get<uint64_t>();
        uint64_t floor = read.low;
        for (const nlohmann::json& range : json["sent"]) {
            if (!range.is_array() || range.size() != 2 || !range[0].is_number_unsigned() ||
                !range[1].is_number_unsigned()) {
                valid = false;
                break;
            }
            const uint64_t first = range[0].get<uint64_t>();
            const uint64_t last = range[1].get<uint64_t>();
            if (first < floor || last < first) {
                valid = false;
                break;
            }
            read.sent.emplace_back(first, last);
            floor = last + 1;
        }
    }
    if (!valid) {
        Trace("the journal checkpoint %s is not valid; resending what its segments hold",
              path.c_str());
        text.clear();
        return checkpoint;
    }
    return read;
}

// The segment numbers beside `path` ("<name>.<digits>"), ascending.
std::vector<uint64_t> ListSegments(const std::filesystem::path& path) {
    std::vector<uint64_t> numbers;
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    for (std::filesystem::directory_iterator it(FolderOf(path), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
            continue;
        }
        numbers.push_back(std::stoull(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Takes the lock at `path` without waiting; -1 when that is not possible
// (errno EWOULDBLOCK: another holds it). The file may have been removed and
// made again by its holder meanwhile: the lock counts only while the name
// still leads to the file locked.
int TakeLock(const std::string& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            ::close(fd);
            errno = cause;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    errno = EWOULDBLOCK;
    return -1;
}

}  // namespace

std::unique_ptr<JournalLane> JournalLane::lock(uint32_t number, std::filesystem::path path,
                                               bool forceFlush, bool& isHeld, std::string& error) {
    isHeld = false;
    const std::string lockPath = path.string() + ".lock";
    const int lockFd = TakeLock(lockPath);
    if (lockFd < 0) {
        isHeld = errno == EWOULDBLOCK;
        error = isHeld ? lockPath + " is held by another writer"
                       : "cannot lock " + lockPath + ": " + Errno();
        return nullptr;
    }
    return std::unique_ptr<JournalLane>(
        new JournalLane(number, std::move(path), forceFlush, lockFd));
}

JournalLane::JournalLane(uint32_t number, std::filesystem::path path, bool forceFlush, int lockFd)
    : number_(number), path_(std::move(path)), forceFlush_(forceFlush), lockFd_(lockFd) {}

JournalLane::~JournalLane() {
    closeCurrent();
    // A lane other than the first that holds nothing goes away whole, its
    // lock last, while still held, so that no file of it stays.
    if (number_ != 1 && unsent_.empty() && ListSegments(path_).empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        std::filesystem::remove(path_.string() + ".tmp", ignored);
        std::filesystem::remove(path_.string() + ".lock", ignored);
    } else {
        writeCheckpoint();
    }
    ::close(lockFd_);
}

std::filesystem::path JournalLane::segmentPath(uint64_t number) const {
    return path_.string() + "." + std::to_string(number);
}

size_t JournalLane::bytes() const {
    // A spent segment still open does not count: the next record or the
    // closing removes it.
    size_t total = 0;
    for (const auto& entry : segments_) {
        total += entry.second.unsent > 0 ? entry.second.bytes : 0;
    }
    return total;
}

size_t JournalLane::FrameBytes(const Record& record) {
    size_t total = kFrameHeaderSize + kMinPayloadBytes;
    for (const std::string& text : record.texts) {
        total += 4 + text.size();
    }
    return total;
}

void JournalLane::recover(std::vector<Record>& unsent) {
    const Checkpoint checkpoint = ReadCheckpoint(path_, writtenCheckpoint_);
    const size_t first = unsent.size();
    uint64_t maxSeq = 0;
    for (const uint64_t number : ListSegments(path_)) {
        nextSegment_ = std::max(nextSegment_, number + 1);
        Segment segment{segmentPath(number)};
        std::string data;
        if (!ReadWholeFile(segment.path, data)) {
            Trace("cannot read the journal segment %s", segment.path.c_str());
            moveAside(segment.path);
            continue;
        }
        // A damaged frame, or a damaged segment header, costs only its own
        // bytes: reading goes on at the next valid frame. Bytes at the end
        // that hold no frame are a torn last write, not damage, unless they
        // form a whole frame whose contents are wrong.
        segment.isDamaged = data.compare(0, kMagicSize, kSegmentMagic) != 0;
        size_t offset = segment.isDamaged ? NextFrame(data, 0) : kMagicSize;
        segment.goodEnd = std::min(offset, data.size());
        size_t skipped = segment.isDamaged ? std::min(offset, data.size()) : 0;
        while (offset < data.size()) {
            Record record;
            size_t size = 0;
            const Frame frame = ReadFrame(data, offset, record, size);
            if (frame != Frame::VALID) {
                const size_t next = NextFrame(data, offset + 1);
                if (next == std::string::npos) {
                    segment.isDamaged = segment.isDamaged || frame == Frame::BAD;
                    break;
                }
                segment.isDamaged = true;
                skipped += next - offset;
                offset = next;
                continue;
            }
            offset += size;
            segment.goodEnd = offset;
            maxSeq = std::max(maxSeq, record.seq);
            if (checkpoint.isDone(record.seq) || unsent_.count(record.seq) != 0) {
                continue;
            }
            unsent_.emplace(record.seq, number);
            ++segment.unsent;
            record.lane = number_;
            unsent.push_back(std::move(record));
        }
        const size_t tail = data.size() - std::min(offset, data.size());
        if (segment.isDamaged || tail > 0) {
            Trace("the journal segment %s is damaged: %zu bytes skipped and %zu final bytes %s",
                  segment.path.c_str(), skipped, tail,
                  segment.isDamaged ? "unread" : "of a torn write");
        }
        segment.bytes = data.size();
        if (segment.unsent == 0) {
            retire(segment);
        } else {
            segments_.emplace(number, std::move(segment));
        }
    }
    nextSeq_ = std::max({maxSeq + 1, checkpoint.end(), uint64_t{1}});
    std::sort(unsent.begin() + static_cast<std::ptrdiff_t>(first), unsent.end(),
              [](const Record& a, const Record& b) { return a.seq < b.seq; });
    writeCheckpoint();
}

void JournalLane::retire(const Segment& segment) {
    if (segment.isDamaged) {
        moveAside(segment.path);
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(segment.path, ignored);
}

void JournalLane::moveAside(const std::filesystem::path& path) {
    // Never over an earlier damaged segment of the same number.
    const auto isFree = [](const std::filesystem::path& name) {
        std::error_code ignored;
        return std::filesystem::symlink_status(name, ignored).type() ==
               std::filesystem::file_type::not_found;
    };
    std::filesystem::path aside = path.string() + ".damaged";
    for (int copy = 2; copy <= 100 && !isFree(aside); ++copy) {
        aside = path.string() + ".damaged." + std::to_string(copy);
    }
    std::error_code error;
    if (!isFree(aside)) {
        error = std::make_error_code(std::errc::file_exists);
    } else {
        std::filesystem::rename(path, aside, error);
    }
    if (error) {
        Trace("cannot move the journal segment %s aside: %s; it stays", path.c_str(),
              error.message().c_str());
        return;
    }
    Trace("the journal segment %s is kept as %s", path.c_str(), aside.c_str());
}

bool JournalLane::append(Record& record, size_t maxFileSize, std::string& error) {
    record.seq = 0;
    record.lane = 0;
    const std::string frame = EncodeFrame(record, nextSeq_);
    // A full segment is closed; so is a spent one (all its records done), which
    // closing removes: the journal's size is that of the records it keeps.
    const bool mustClose =
        current_ != 0 && segments_[current_].bytes > kMagicSize &&
        (segments_[current_].unsent == 0 || segments_[current_].bytes + frame.size() > maxFileSize);
    if (mustClose) {
        closeCurrent();
    }
    if (current_ == 0 && !resumeNewest(frame.size(), maxFileSize) && !startSegment(error)) {
        return false;
    }
    Segment& segment = segments_[current_];
    const bool written =
        WriteAll(currentFd_, frame) && (!forceFlush_ || ::fdatasync(currentFd_) == 0);
    if (!written) {
        error = "cannot write to the journal segment " + segment.path.string() + ": " + Errno();
        // Cut what part of the record got in.
        if (::ftruncate(currentFd_, static_cast<off_t>(segment.bytes)) != 0) {
            error += "; cannot cut it: " + Errno();
        }
        closeCurrent();
        return false;
    }
    segment.bytes += frame.size();
    segment.goodEnd = segment.bytes;
    ++segment.unsent;
    unsent_.emplace(nextSeq_, current_);
    record.seq = nextSeq_++;
    record.lane = number_;
    return true;
}

bool JournalLane::resumeNewest(size_t frameBytes, size_t maxFileSize) {
    if (segments_.empty()) {
        return false;
    }
    auto& [number, segment] = *segments_.rbegin();
    const bool hasRoom =
        segment.goodEnd <= kMagicSize || segment.goodEnd + frameBytes <= maxFileSize;
    if (segment.isDamaged || !hasRoom) {
        return false;
    }
    const int fd = ::open(segment.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // A torn last write is cut, so that the next record follows a good one.
    if (segment.bytes != segment.goodEnd &&
        (::ftruncate(fd, static_cast<off_t>(segment.goodEnd)) != 0 ||
         (forceFlush_ && ::fdatasync(fd) != 0))) {
        ::close(fd);
        return false;
    }
    segment.bytes = segment.goodEnd;
    current_ = number;
    currentFd_ = fd;
    return true;
}

bool JournalLane::startSegment(std::string& error) {
    int fd = -1;
    std::filesystem::path path;
    // A segment number may be taken by a file this journal does not know
    // (one it could not read): never write into such a file.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = segmentPath(nextSegment_++);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = "cannot create the journal segment " + path.string() + ": " + Errno();
        return false;
    }
    if (!WriteAll(fd, std::string(kSegmentMagic, kMagicSize)) ||
        (forceFlush_ && ::fdatasync(fd) != 0)) {
        error = "cannot write the journal segment " + path.string() + ": " + Errno();
        ::close(fd);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return false;
    }
    if (forceFlush_) {
        SyncFolder(FolderOf(path_));
    }
    const uint64_t number = nextSegment_ - 1;
    segments_[number] = Segment{path, kMagicSize, kMagicSize, 0};
    current_ = number;
    currentFd_ = fd;
    return true;
}

void JournalLane::closeCurrent() {
    if (current_ == 0) {
        return;
    }
    ::close(currentFd_);
    currentFd_ = -1;
    const uint64_t closed = current_;
    current_ = 0;
    auto found = segments_.find(closed);
    if (found != segments_.end() && found->second.unsent == 0) {
        retire(found->second);
        segments_.erase(found);
    }
}

void JournalLane::markDone(const std::vector<uint64_t>& seqs) {
    for (const uint64_t seq : seqs) {
        auto found = unsent_.find(seq);
        if (found == unsent_.end()) {
            continue;
        }
        --segments_[found->second].unsent;
        unsent_.erase(found);
    }
    writeCheckpoint();
    removeSpentSegments();
}

void JournalLane::removeSpentSegments() {
    for (auto it = segments_.begin(); it != segments_.end();) {
        if (it->second.unsent == 0 && it->first != current_) {
            retire(it->second);
            it = segments_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string JournalLane::checkpointText() const {
    // Done: everything below the oldest unsent record, and the runs between
    // unsent records up to the last number given out.
    const uint64_t low = unsent_.empty() ? nextSeq_ : unsent_.begin()->first;
    nlohmann::json sent = nlohmann::json::array();
    uint64_t previous = low;
    for (const auto& entry : unsent_) {
        if (entry.first > previous + 1) {
            sent.push_back({previous + 1, entry.first - 1});
        }
        previous = entry.first;
    }
    if (!unsent_.empty() && nextSeq_ > previous + 1) {
        sent.push_back({previous + 1, nextSeq_ - 1});
    }
    return CheckpointText(low, sent);
}

void JournalLane::writeCheckpoint() {
    const std::string text = checkpointText();
    if (text == writtenCheckpoint_) {
        return;
    }
    const std::string temporary = path_.string() + ".tmp";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    const std::string cause = Errno();
    if (fd >= 0) {
        written = ::close(fd) == 0 && written;
    }
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        if (!isCheckpointFailing_) {
            Trace("cannot write the journal checkpoint %s: %s (said once until it can)",
                  path_.c_str(), written ? Errno().c_str() : cause.c_str());
        }
        isCheckpointFailing_ = true;
        ::unlink(temporary.c_str());
        return;
    }
    isCheckpointFailing_ = false;
    writtenCheckpoint_ = text;
}

}  // namespace logproducer
