/*
 * Stamps each record as it is built with the local time, the building thread's id and a process id
 * cached per thread, and maps levels to their line letters.
 */
#include "filelog/Leaf.h"

#include <process.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ratio>
#include <utility>

#include "filelog/TimberUtils.h"
#include "pulib/WindowsInclude.h"

namespace timber {

namespace {

// Each thread asks for the process id once; 0 means not asked yet.
thread_local int tProcessId = 0;

// "2024-03-05 07:08:09.012": the local wall-clock time with milliseconds.
std::string currentTime() {
    using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;  // 100 ns
    const long long ticks =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Whole seconds and milliseconds both come from one 100 ns count: ticks 1,234,567,891 gives
    // 123 seconds and 123,456 - 123,000 = 456 ms.
    const long long seconds = ticks / 10000000;
    const int milliseconds = static_cast<int>(ticks / 10000 - seconds * 1000);
    const std::tm local = localCalendarTime(static_cast<std::time_t>(seconds));
    char buffer[64] = {};
    std::snprintf(buffer, sizeof(buffer), "%d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  milliseconds);
    return buffer;
}

}  // namespace

const char* levelLetter(int level) {
    // Indexed by level; keep in step with timber::Level.
    static const char* const kLetters[] = {"S", "V", "D", "I", "W", "E", "F", "A"};
    // Out-of-range values such as 0 or 8 fall back to index 0, "S".
    return level >= Verbose && level <= Assert ? kLetters[level] : kLetters[0];
}

Leaf::Leaf(int level, std::string tag, std::string file, std::string function, std::string line)
    : level(level),
      tag(std::move(tag)),
      time(currentTime()),
      file(std::move(file)),
      function(std::move(function)),
      line(std::move(line)) {
    // The id is read at construction, so it names the thread that built the record, not the one
    // that writes it.
    tid = std::to_string(GetCurrentThreadId());
    // Each thread calls _getpid once, on the first record it builds.
    if (tProcessId == 0) {
        tProcessId = _getpid();
    }
    pid = std::to_string(tProcessId);
}

}  // namespace timber
