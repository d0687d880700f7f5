// Stand-in for <winver.h> (version.dll): the version resource of a file.
//
// Only the system library "kernel32.dll" (any folder, any letter case) has one
// here: its file version is the machine setting "os_version" ("10.0.19045" by
// default) with a revision of 1. Any other file fails with
// ERROR_RESOURCE_TYPE_NOT_FOUND, or ERROR_FILE_NOT_FOUND when it is missing.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the analytics operating-system name (the kernel's major version).
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;  // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

#define VS_FFI_SIGNATURE 0xFEEF04BDL

// The size of the file's version block, 0 on failure; *lpdwHandle is set to 0.
DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the version block (at most dwLen bytes) into lpData.
BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// Only the root block L"\\" is known: *lplpBuffer points at the block's
// VS_FIXEDFILEINFO and *puLen is its size. Any other sub-block gives FALSE.
BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

#ifdef __cplusplus
}
#endif
