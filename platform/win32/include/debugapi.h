// Stand-in for <debugapi.h>: the debugger output.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the downloader's log output. Quiet unless the machine asks for it
// (see standin/machine.h).
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

#ifdef __cplusplus
}
#endif
