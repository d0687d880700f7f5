// Performance counters of the physical disks, over /proc/diskstats.
#include "pdh.h"

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdhmsg.h"
#include "standin/diskstats.h"
#include "standin/text.h"
#include "winerror.h"

namespace {

// PdhEnumObjectItemsW compares the object name exactly, so case matters.
constexpr wchar_t kDiskObject[] = L"PhysicalDisk";
constexpr wchar_t kDiskTimeCounter[] = L"% Disk Time";
// A full counter path is prefix, instance and suffix, e.g. "\\PhysicalDisk(0 vda:)\\% Disk Time".
constexpr wchar_t kCounterPrefix[] = L"\\PhysicalDisk(";
constexpr wchar_t kCounterSuffix[] = L")\\% Disk Time";
// /proc/diskstats: major, minor, name, then the statistics; the tenth one
// (column 12 from 0) is the time in ms that the disk spent doing I/O.
constexpr size_t kNameColumn = 2;
constexpr size_t kIoTicksColumn = 12;

struct DiskStat {
    std::string name;
    uint64_t ioTicksMs = 0;
};

// Holds the disk's I/O ticks and the monotonic time of one collection.
struct Sample {
    uint64_t ioTicksMs = 0;
    uint64_t timeUs = 0;
};

// previous and current are the last two collections; a value can be computed only once samples
// reaches 2.
struct Counter {
    std::string disk;
    int samples = 0;  // collections that found the disk, at most 2 kept
    Sample previous;
    Sample current;
};

// The query owns its counters. State::counters holds raw pointers into them until PdhCloseQuery
// removes those pointers.
struct Query {
    std::vector<std::unique_ptr<Counter>> counters;
};

struct State {
    std::mutex mutex;
    std::filesystem::path statsPath;  // empty: /proc/diskstats, real disks only
    std::unordered_map<uintptr_t, std::unique_ptr<Query>> queries;
    std::unordered_map<uintptr_t, Counter*> counters;
    // Query and counter handles come from this one sequence, in steps of 4, and are never reused.
    // A closed handle is therefore not found again, and a query handle never equals a counter
    // handle.
    uintptr_t next = 0x1000;
};

// Allocated once and never freed.
State& state() {
    static auto* instance = new State;
    return *instance;
}

uint64_t nowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

// The device must have a /sys/block entry whose size reads as a positive sector count; a missing
// file or a size of zero excludes the name.
bool isWholeDisk(const std::string& name) {
    std::ifstream size("/sys/block/" + name + "/size");
    uint64_t sectors = 0;
    return size && (size >> sectors) && sectors > 0;
}

// The disks in file order; a seeded file lists only disks. Call with the
// state's mutex held.
std::vector<DiskStat> readDisks(const std::filesystem::path& seeded) {
    std::vector<DiskStat> disks;
    std::ifstream in(seeded.empty() ? std::filesystem::path("/proc/diskstats") : seeded);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> columns;
        std::string column;
        while (fields >> column) {
            columns.push_back(column);
        }
        // Lines too short to hold the I/O ticks column are skipped.
        if (columns.size() <= kIoTicksColumn) {
            continue;
        }
        DiskStat disk;
        disk.name = columns[kNameColumn];
        // A seeded file skips the sysfs check entirely.
        if (!seeded.empty() || isWholeDisk(disk.name)) {
            // A field that is not numeric reads as 0.
            disk.ioTicksMs = std::strtoull(columns[kIoTicksColumn].c_str(), nullptr, 10);
            disks.push_back(disk);
        }
    }
    return disks;
}

// "0 vda:" for the first disk vda.
std::wstring instanceName(size_t number, const std::string& disk) {
    // Instance numbers follow file order, so a number names a different disk if the list changes
    // between enumeration and PdhAddCounterW.
    return std::to_wstring(number) + L" " + standin::WideFromUtf8(disk) + L":";
}

// Copies a double-zero-terminated list into buffer when it fits; the length
// needed goes to length.
PDH_STATUS fillList(const std::wstring& list, PZZWSTR buffer, LPDWORD length) {
    // needed adds one terminator after the list, whose items already end in their own. For
    // example, "% Disk Time\0" is 12 characters, so 13 are needed. An empty instance list needs 1.
    const auto needed = static_cast<DWORD>(list.size() + 1);
    const bool fits = buffer != nullptr && *length >= needed;
    if (fits) {
        list.copy(buffer, list.size());
        buffer[list.size()] = L'\0';
    }
    *length = needed;
    return fits ? ERROR_SUCCESS : PDH_MORE_DATA;
}

Query* findQuery(State& s, PDH_HQUERY handle) {
    const auto it = s.queries.find(reinterpret_cast<uintptr_t>(handle));
    return it == s.queries.end() ? nullptr : it->second.get();
}

}  // namespace

namespace standin {

void SetDiskStatsPathForTesting(const std::filesystem::path& path) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.statsPath = path;
}

}  // namespace standin

extern "C" {

PDH_STATUS WINAPI PdhEnumObjectItemsW(LPCWSTR szDataSource, LPCWSTR szMachineName,
                                      LPCWSTR szObjectName, PZZWSTR mszCounterList,
                                      LPDWORD pcchCounterListLength, PZZWSTR mszInstanceList,
                                      LPDWORD pcchInstanceListLength, DWORD, DWORD) {
    // Only the local machine and live data are served: a data source or a machine name is refused.
    if (szDataSource != nullptr || szMachineName != nullptr || szObjectName == nullptr ||
        pcchCounterListLength == nullptr || pcchInstanceListLength == nullptr) {
        return PDH_INVALID_ARGUMENT;
    }
    if (std::wstring(szObjectName) != kDiskObject) {
        return PDH_CSTATUS_NO_OBJECT;
    }
    std::vector<DiskStat> disks;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        disks = readDisks(s.statsPath);
    }
    std::wstring counters = kDiskTimeCounter;
    counters += L'\0';
    std::wstring instances;
    for (size_t i = 0; i < disks.size(); ++i) {
        instances += instanceName(i, disks[i].name);
        instances += L'\0';
    }
    const PDH_STATUS counterStatus = fillList(counters, mszCounterList, pcchCounterListLength);
    const PDH_STATUS instanceStatus =
        fillList(instances, mszInstanceList, pcchInstanceListLength);
    // Both lengths are always updated, so a caller can size both buffers from one call. The
    // counter list's status takes precedence.
    return counterStatus != ERROR_SUCCESS ? counterStatus : instanceStatus;
}

PDH_STATUS WINAPI PdhOpenQueryW(LPCWSTR szDataSource, DWORD_PTR, PDH_HQUERY* phQuery) {
    if (szDataSource != nullptr || phQuery == nullptr) {
        return PDH_INVALID_ARGUMENT;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uintptr_t handle = s.next;
    s.next += 4;
    s.queries.emplace(handle, std::make_unique<Query>());
    *phQuery = reinterpret_cast<PDH_HQUERY>(handle);
    return ERROR_SUCCESS;
}

PDH_STATUS WINAPI PdhAddCounterW(PDH_HQUERY hQuery, LPCWSTR szFullCounterPath, DWORD_PTR,
                                 PDH_HCOUNTER* phCounter) {
    if (szFullCounterPath == nullptr || phCounter == nullptr) {
        return PDH_INVALID_ARGUMENT;
    }
    const std::wstring path = szFullCounterPath;
    const std::wstring prefix = kCounterPrefix;
    const std::wstring suffix = kCounterSuffix;
    // The length test requires a non-empty instance between prefix and suffix.
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return PDH_CSTATUS_BAD_COUNTERNAME;
    }
    const std::wstring instance =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());

    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Query* query = findQuery(s, hQuery);
    if (query == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    const std::vector<DiskStat> disks = readDisks(s.statsPath);
    for (size_t i = 0; i < disks.size(); ++i) {
        if (instanceName(i, disks[i].name) == instance) {
            auto counter = std::make_unique<Counter>();
            // The counter keeps the disk's name rather than its number, so later collections find
            // the disk even if the file order shifts.
            counter->disk = disks[i].name;
            const uintptr_t handle = s.next;
            s.next += 4;
            s.counters.emplace(handle, counter.get());
            query->counters.push_back(std::move(counter));
            *phCounter = reinterpret_cast<PDH_HCOUNTER>(handle);
            return ERROR_SUCCESS;
        }
    }
    return PDH_CSTATUS_NO_INSTANCE;
}

PDH_STATUS WINAPI PdhCollectQueryData(PDH_HQUERY hQuery) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Query* query = findQuery(s, hQuery);
    if (query == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    // A query with no counters has nothing to collect.
    if (query->counters.empty()) {
        return PDH_NO_DATA;
    }
    const std::vector<DiskStat> disks = readDisks(s.statsPath);
    const uint64_t now = nowUs();
    // A counter whose disk is missing from this read keeps its old samples.
    for (const auto& counter : query->counters) {
        for (const DiskStat& disk : disks) {
            if (disk.name == counter->disk) {
                counter->previous = counter->current;
                counter->current = Sample{disk.ioTicksMs, now};
                counter->samples = counter->samples < 2 ? counter->samples + 1 : 2;
            }
        }
    }
    return ERROR_SUCCESS;
}

PDH_STATUS WINAPI PdhGetFormattedCounterValue(PDH_HCOUNTER hCounter, DWORD dwFormat,
                                              LPDWORD lpdwType, PPDH_FMT_COUNTERVALUE pValue) {
    // Only the double format is produced.
    if (pValue == nullptr || (dwFormat & PDH_FMT_DOUBLE) == 0) {
        return PDH_INVALID_ARGUMENT;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.counters.find(reinterpret_cast<uintptr_t>(hCounter));
    if (it == s.counters.end()) {
        return PDH_INVALID_HANDLE;
    }
    const Counter& counter = *it->second;
    if (lpdwType != nullptr) {
        *lpdwType = 0;
    }
    const uint64_t elapsedUs = counter.current.timeUs - counter.previous.timeUs;
    // Fewer than two samples, no elapsed time, or ticks that went backwards leave no valid rate.
    if (counter.samples < 2 || elapsedUs == 0 ||
        counter.current.ioTicksMs < counter.previous.ioTicksMs) {
        pValue->CStatus = PDH_CSTATUS_INVALID_DATA;
        pValue->doubleValue = 0.0;
        return PDH_INVALID_DATA;
    }
    const double busyMs =
        static_cast<double>(counter.current.ioTicksMs - counter.previous.ioTicksMs);
    // Busy milliseconds per elapsed millisecond, as a percentage. For example, ticks going from
    // 1000 to 1250 over 500000 µs give 100 * 250 * 1000 / 500000 = 50. Results above 100 are
    // capped at 100.
    const double busy = 100.0 * busyMs * 1000.0 / static_cast<double>(elapsedUs);
    pValue->CStatus = PDH_CSTATUS_VALID_DATA;
    pValue->doubleValue = busy > 100.0 ? 100.0 : busy;
    return ERROR_SUCCESS;
}

PDH_STATUS WINAPI PdhCloseQuery(PDH_HQUERY hQuery) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.queries.find(reinterpret_cast<uintptr_t>(hQuery));
    if (it == s.queries.end()) {
        return PDH_INVALID_HANDLE;
    }
    // Each counter's handle is erased before the Query and its counters are destroyed. Those
    // handles then return PDH_INVALID_HANDLE instead of reaching freed memory.
    for (const auto& counter : it->second->counters) {
        for (auto c = s.counters.begin(); c != s.counters.end(); ++c) {
            if (c->second == counter.get()) {
                s.counters.erase(c);
                break;
            }
        }
    }
    s.queries.erase(it);
    return ERROR_SUCCESS;
}

}  // extern "C"
