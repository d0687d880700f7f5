// Stand-in for <libloaderapi.h>: modules and their resources.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif
