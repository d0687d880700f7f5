// Stand-in for <pdh.h>: the performance counters of the physical disks. Their
// status codes are in <pdhmsg.h>, as in the SDK.
//
// Needed by the downloader's disk-busy sampler. The object "PhysicalDisk" has
// one instance per whole disk of /proc/diskstats, named like Windows names
// its disks, a number and then the disk ("0 vda:"), and the one counter
// "% Disk Time": the share of the time between two collections that the disk
// was busy (its I/O ticks), from 0 to 100. Other objects and counters do not
// exist here.
#pragma once

#include "winnt.h"
#include "winperf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef LONG PDH_STATUS;
typedef HANDLE PDH_HQUERY;
typedef HANDLE PDH_HCOUNTER;

// Formats of a counter value.
#define PDH_FMT_DOUBLE ((DWORD)0x00000200)

typedef struct _PDH_FMT_COUNTERVALUE {
    DWORD CStatus;
    union {
        LONG longValue;
        double doubleValue;
        LONGLONG largeValue;
        LPCSTR AnsiStringValue;
        LPCWSTR WideStringValue;
    };
} PDH_FMT_COUNTERVALUE, *PPDH_FMT_COUNTERVALUE;

// Lists the counters and instances of an object as double-zero-terminated
// lists. With too small (or null) buffers it returns PDH_MORE_DATA and the
// lengths needed, in characters.
PDH_STATUS WINAPI PdhEnumObjectItemsW(LPCWSTR szDataSource, LPCWSTR szMachineName,
                                      LPCWSTR szObjectName, PZZWSTR mszCounterList,
                                      LPDWORD pcchCounterListLength, PZZWSTR mszInstanceList,
                                      LPDWORD pcchInstanceListLength, DWORD dwDetailLevel,
                                      DWORD dwFlags);
PDH_STATUS WINAPI PdhOpenQueryW(LPCWSTR szDataSource, DWORD_PTR dwUserData, PDH_HQUERY* phQuery);
// szFullCounterPath: "\PhysicalDisk(<instance>)\% Disk Time".
PDH_STATUS WINAPI PdhAddCounterW(PDH_HQUERY hQuery, LPCWSTR szFullCounterPath,
                                 DWORD_PTR dwUserData, PDH_HCOUNTER* phCounter);
PDH_STATUS WINAPI PdhCollectQueryData(PDH_HQUERY hQuery);
// A rate needs two collections: before that, PDH_INVALID_DATA.
PDH_STATUS WINAPI PdhGetFormattedCounterValue(PDH_HCOUNTER hCounter, DWORD dwFormat,
                                              LPDWORD lpdwType, PPDH_FMT_COUNTERVALUE pValue);
// Closes the query and its counters.
PDH_STATUS WINAPI PdhCloseQuery(PDH_HQUERY hQuery);

#ifdef __cplusplus
}
#endif
