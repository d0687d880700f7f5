// Stand-in for <synchapi.h>: waiting on a process, and named mutexes shared
// by the processes of the stand-in machine.
//
// A named mutex exists while any process holds a handle of that name; the
// kernel's file locks in the machine folder make it so, and a process that
// dies drops its handles with it. Names are case-sensitive, as on Windows.
// Ownership is kept per process: ReleaseMutex succeeds for the thread that
// created the mutex owned. Waiting on a mutex is not provided.
#pragma once

#include "minwinbase.h"
#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB's process functions: waits on a process handle (signalled
// when the process has ended). Processes are the stand-in's only waitable
// objects.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Needed by the single-instance check. Last error: ERROR_ALREADY_EXISTS when
// the name was already held (bInitialOwner is then ignored), else 0.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCWSTR lpName);

// Needed by the application's stop. FALSE with ERROR_NOT_OWNER when the
// calling thread does not own the mutex.
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

#ifdef __cplusplus
}
#endif
