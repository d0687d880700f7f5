// Stand-in for <processthreadsapi.h>: processes and threads. A process handle
// refers to one process for its whole life (a pidfd underneath), so a reused
// process id never reaches another program. Processes started by this process
// (ShellExecuteExW) are reaped by the stand-in, which keeps their exit codes.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the logging core (process and thread ids of a record).
DWORD WINAPI GetCurrentProcessId(void);
DWORD WINAPI GetCurrentThreadId(void);

// Needed by NsExitProcess and the window's event-loop end: flushes the C
// streams and ends the process at once; no static destructor runs.
[[noreturn]] void WINAPI ExitProcess(UINT uExitCode);

// Needed by PULIB's process functions. OpenProcess fails with
// ERROR_INVALID_PARAMETER for an id that names no process.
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

#ifdef __cplusplus
}
#endif
