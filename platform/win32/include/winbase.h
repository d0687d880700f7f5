// Stand-in for <winbase.h>: the kernel32 calls that the SDK declares here,
// with the API-set headers it includes (last error, handles, modules and
// resources, the debugger output) and the process calls.
#pragma once

#include "debugapi.h"
#include "errhandlingapi.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "minwinbase.h"
#include "processthreadsapi.h"
#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by CommandLineToArgvW's callers: frees a block that a Windows
// function allocated for the caller. Returns null.
typedef HANDLE HLOCAL;
HLOCAL WINAPI LocalFree(HLOCAL hMem);

// Needed by PULIB's process functions: the time-out and results of
// WaitForSingleObject (synchapi.h).
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// Needed by PULIB's process functions: the full path of the process's
// executable (what /proc/<pid>/exe names); *lpdwSize: in, the buffer's size in
// characters; out, the length.
#define PROCESS_NAME_NATIVE 0x00000001
BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName,
                                       PDWORD lpdwSize);

// Needed by PULIB::IEncryptedFile (a data file replaced by its temporary
// file). Without MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS; a folder is never replaced. MOVEFILE_WRITE_THROUGH
// returns after the move is on the disk. Moves stay on one volume
// (ERROR_NOT_SAME_DEVICE otherwise).
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);

#ifdef __cplusplus
}
#endif
