// The Windows types that product headers name in their interfaces (handles,
// DWORD, REGSAM), without the functions of <windows.h>. Product headers reach
// it through "pulib/WindowsTypes.h"; the Windows build has its own file of the
// same name with forward declarations consistent with <windows.h>.
#pragma once

#include "winnt.h"

// Needed by PULIB::CRegistry (its view and access flags).
typedef ACCESS_MASK REGSAM;
