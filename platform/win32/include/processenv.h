// Stand-in for <processenv.h>: the process environment.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::GetProgramFiles64Dir ("SystemDrive"). Returns the length
// without the terminator, or the size needed (terminator included) when the
// buffer is too small; 0 and ERROR_ENVVAR_NOT_FOUND when the variable is unset.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);

#ifdef __cplusplus
}
#endif
