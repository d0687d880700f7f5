// Stand-in for <errhandlingapi.h>: the calling thread's last error.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by every stand-in that reports a failure.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

#ifdef __cplusplus
}
#endif
