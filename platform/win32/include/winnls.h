// Stand-in for <winnls.h>: the user's interface language.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef WORD LANGID;

#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)

// Needed by PULIB::GetSystemLanguage. The machine setting "ui_language" (a
// language id, decimal or 0x-hex) when present; else the first of LC_ALL,
// LC_MESSAGES and LANG that names a known locale ("zh_TW.UTF-8" => 0x0404);
// else English (United States), 0x0409.
LANGID WINAPI GetUserDefaultUILanguage(void);

#ifdef __cplusplus
}
#endif
