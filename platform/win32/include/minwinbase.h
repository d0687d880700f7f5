// Stand-in for <minwinbase.h>: the structures shared by several kernel32 calls.
#pragma once

#include "winnt.h"

// Needed by CreateMutexW and the registry's key creation. The stand-ins
// accept it and ignore its contents.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
