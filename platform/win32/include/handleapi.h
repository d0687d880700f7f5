// Stand-in for <handleapi.h>: closing kernel object handles.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by every handle-owning stand-in (processes, mutexes, files).
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
BOOL WINAPI CloseHandle(HANDLE hObject);

#ifdef __cplusplus
}
#endif
