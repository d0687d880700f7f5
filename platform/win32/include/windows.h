// Stand-in for <windows.h>: declares only the Win32 names that Halvorin uses,
// with their documented types, flags and constant values, implemented on POSIX.
#pragma once

#include "winnt.h"
#include "winerror.h"
#include "winbase.h"
#include "stringapiset.h"
#include "minwinbase.h"
#include "synchapi.h"
#include "winuser.h"
#include "winreg.h"
#include "processthreadsapi.h"
#include "processenv.h"
#include "fileapi.h"
#include "sysinfoapi.h"
#include "winnls.h"
