// Stand-in for the kernel32 part of <windows.h>: last error, process and
// thread ids, process exit, modules, resources and the debugger output.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by every stand-in that reports a failure.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// Needed by the logging core (process and thread ids of a record).
DWORD WINAPI GetCurrentProcessId(void);
DWORD WINAPI GetCurrentThreadId(void);

// Needed by NsExitProcess and the window's event-loop end: flushes the C
// streams and ends the process at once; no static destructor runs.
[[noreturn]] void WINAPI ExitProcess(UINT uExitCode);

// Needed by every handle-owning stand-in (processes, mutexes).
BOOL WINAPI CloseHandle(HANDLE hObject);

// Needed by CommandLineToArgvW's callers: frees a block that a Windows
// function allocated for the caller. Returns null.
typedef HANDLE HLOCAL;
HLOCAL WINAPI LocalFree(HLOCAL hMem);

// Needed by the plug-in's module name and the installer's own file name.
// hModule null means the program's executable.
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);

// Needed by the embedded resource (the rcc image of type 256 "IDR_RCCFILE").
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

// Needed by the downloader's log output. Quiet unless the machine asks for it
// (see standin/machine.h).
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

// The reasons passed to DllMain.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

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
