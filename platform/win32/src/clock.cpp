// The system clock.
#include <chrono>

#include "windows.h"

extern "C" {

// Converts the system clock to FILETIME ticks: nanoseconds since 1970 divided by 100 (truncated),
// plus the epoch offset, then split into the low and high 32-bit halves.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    // 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;
    const auto sinceUnix = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const uint64_t ticks = kUnixEpochTicks + static_cast<uint64_t>(sinceUnix.count() / 100);
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

}  // extern "C"
