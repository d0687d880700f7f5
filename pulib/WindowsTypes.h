// The Windows types that public headers of the product name in their
// interfaces (HKEY, HMODULE, HINSTANCE, HANDLE, DWORD, REGSAM), without the
// platform header itself. The platform's <windows_types.h> is chosen in CMake:
// pulib/win/ on Windows, the Win32 stand-in elsewhere.
#pragma once

#include <windows_types.h>
