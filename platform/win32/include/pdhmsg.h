// Stand-in for <pdhmsg.h>: the status codes of the performance counters
// (<pdh.h>), as the SDK defines them, DWORD values. ERROR_SUCCESS is success.
#pragma once

#include "winnt.h"

// Needed by the downloader's disk-busy sampler (a counter value's CStatus)
// and the stand-in's counters.
#define PDH_CSTATUS_VALID_DATA ((DWORD)0x00000000L)
#define PDH_CSTATUS_NO_INSTANCE ((DWORD)0x800007D1L)
#define PDH_MORE_DATA ((DWORD)0x800007D2L)
#define PDH_NO_DATA ((DWORD)0x800007D5L)
#define PDH_CSTATUS_NO_OBJECT ((DWORD)0xC0000BB8L)
#define PDH_CSTATUS_NO_COUNTER ((DWORD)0xC0000BB9L)
#define PDH_CSTATUS_INVALID_DATA ((DWORD)0xC0000BBAL)
#define PDH_INVALID_HANDLE ((DWORD)0xC0000BBCL)
#define PDH_INVALID_ARGUMENT ((DWORD)0xC0000BBDL)
#define PDH_CSTATUS_BAD_COUNTERNAME ((DWORD)0xC0000BC0L)
#define PDH_INVALID_DATA ((DWORD)0xC0000BC6L)
