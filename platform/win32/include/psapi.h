// Stand-in for <psapi.h>: the process list.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::IsProcessRunning and PULIB::KillProcessByName: the ids of
// the machine's processes (/proc); *lpcbNeeded = the bytes written, cb when
// the list was cut.
BOOL WINAPI K32EnumProcesses(DWORD* lpidProcess, DWORD cb, LPDWORD lpcbNeeded);

#ifdef __cplusplus
}
#endif
