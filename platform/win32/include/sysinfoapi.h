// Stand-in for <sysinfoapi.h>: the system clock.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::GetCurrentTimeMs: 100-nanosecond ticks since 1601-01-01 UTC.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

#ifdef __cplusplus
}
#endif
