// Stand-in for <sysinfoapi.h>: the system clock, processors, memory and the
// Windows version.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::GetCurrentTimeMs: 100-nanosecond ticks since 1601-01-01 UTC.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// Needed by the analytics device facts (n11 device functions): the number of
// processors (machine setting "processor_count", else the online processors).
typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// Needed by the analytics device facts: the total physical memory (machine
// setting "total_memory" in bytes, else the system's). Fails with
// ERROR_INVALID_PARAMETER unless dwLength is sizeof(MEMORYSTATUSEX).
typedef struct _MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);

// Needed by the analytics operating-system name: the version that the
// machine setting "os_version" names ("major.minor.build", default
// "10.0.19045"), as an application manifested for it sees it. Fails with
// ERROR_INVALID_PARAMETER unless dwOSVersionInfoSize is the structure's size.
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);

#ifdef __cplusplus
}
#endif
