// Stand-in for the process part of <windows.h> (kernel32). A process handle
// refers to one process for its whole life (a pidfd underneath), so a reused
// process id never reaches another program. Processes started by this process
// (ShellExecuteExW) are reaped by the stand-in, which keeps their exit codes.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB's process functions.
#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0xFFFF)

#define STILL_ACTIVE 259L

// Waits on a process handle (signalled when the process has ended). Declared
// here because processes are the stand-in's waitable objects; the wait is
// generic over every waitable kernel object of the stand-in.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Fails with ERROR_INVALID_PARAMETER for an id that names no process.
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Needs PROCESS_TERMINATE. Terminating the calling process ends it at once
// with that exit code.
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while the process runs. A process that this process started
// ends with its exit status, or the code given to TerminateProcess (by any
// process of the machine), or else 128 + the signal that ended it. Of other
// processes only a termination code given through this handle is known (else
// 0).
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// The full path of the process's executable (what /proc/<pid>/exe names);
// *lpdwSize: in, the buffer's size in characters; out, the length.
#define PROCESS_NAME_NATIVE 0x00000001
BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName,
                                       PDWORD lpdwSize);

#ifdef __cplusplus
}
#endif
