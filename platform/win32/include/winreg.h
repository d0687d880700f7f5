// Stand-in for the registry part of <windows.h> (advapi32). The store is a
// file per hive in the machine folder (registry/), shared by every process of
// the machine: each call reads the hive under a file lock, and a change is
// written to a temporary file and renamed into place.
//
// - HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER; other roots give
//   ERROR_INVALID_HANDLE.
// - Key and value names are case-insensitive and keep the case they were
//   created with.
// - We behave as a 32-bit program on 64-bit Windows: HKLM\SOFTWARE in the
//   default view (and with KEY_WOW64_32KEY) is HKLM\SOFTWARE\WOW6432Node;
//   KEY_WOW64_64KEY reaches the real key. HKCU\SOFTWARE is one key for both.
// - Values keep their type and their bytes as the caller gave them. String
//   data of the W functions is in WCHAR units (sizeof(WCHAR) bytes per unit
//   here, 2 on Windows), so sizes are "bytes of WCHAR data, terminator
//   included" exactly as on Windows; RegGetValueA converts to UTF-8.
// - A handle may only do what its access mask allows (ERROR_ACCESS_DENIED).
// - A fresh machine's HKLM holds "ProgramW6432Dir" (the machine's Program
//   Files folder) under SOFTWARE\Microsoft\Windows\CurrentVersion and
//   "CurrentBuild" under SOFTWARE\Microsoft\Windows NT\CurrentVersion, in both
//   views.
#pragma once

#include "minwinbase.h"
#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::CRegistry and the OS name of the analytics records (with
// winnt.h's access rights and value types).
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

// RegGetValue's type restrictions and options.
#define RRF_RT_REG_NONE 0x00000001
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_EXPAND_SZ 0x00000004
#define RRF_RT_REG_BINARY 0x00000008
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_MULTI_SZ 0x00000020
#define RRF_RT_REG_QWORD 0x00000040
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFF
#define RRF_SUBKEY_WOW6464KEY 0x00010000
#define RRF_SUBKEY_WOW6432KEY 0x00020000
#define RRF_NOEXPAND 0x10000000
#define RRF_ZEROONFAILURE 0x20000000

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult);
LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition);
LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE* lpData, DWORD cbData);
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
LSTATUS WINAPI RegCloseKey(HKEY hKey);
LSTATUS WINAPI RegGetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags,
                            LPDWORD pdwType, PVOID pvData, LPDWORD pcbData);

#ifdef __cplusplus
}
#endif
