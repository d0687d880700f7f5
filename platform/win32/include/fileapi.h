// Stand-in for the file part of <windows.h> (kernel32). Share modes are
// accepted but not enforced (POSIX has no mandatory file locks).
#pragma once

#include "minwinbase.h"
#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::WriteDataToFile and PULIB::RemoveFile.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Opens regular files only: a folder, a pipe or a device gives
// ERROR_ACCESS_DENIED at once.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                          HANDLE hTemplateFile);
// Synchronous only: lpOverlapped must be null.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);

// Needed by PULIB::IEncryptedFile (reading a data file whole, flushing the
// temporary file before it replaces the old one). Synchronous only: ReadFile
// gives TRUE and 0 bytes at the end of the file. FlushFileBuffers needs a
// handle opened for writing.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);

// Needed by PULIB::GetAvailableDiskSpace. The volume of a path is the mount
// point of its nearest existing folder, with a trailing separator ("/" or
// "/mnt/data/"). The free space comes from statvfs unless the machine setting
// "free_space" (bytes) overrides the space free on every volume.
BOOL WINAPI GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName,
                               DWORD cchBufferLength);
BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                                PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes);

#ifdef __cplusplus
}
#endif
