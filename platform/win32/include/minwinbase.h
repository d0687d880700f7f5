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

// Needed by the file functions' signatures; the stand-ins are synchronous
// only and take no OVERLAPPED.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// Needed by PULIB's process functions: the exit code of a running process.
#define STILL_ACTIVE 259L
