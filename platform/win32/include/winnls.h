// Stand-in for <winnls.h>: the user's interface language and the code pages.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the text conversions (stringapiset.h): the UTF-8 code page, and
// for the downloader's UTF-8 paths, invalid input failing the conversion.
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

// Needed by PULIB::GetSystemLanguage. The machine setting "ui_language" (a
// language id, decimal or 0x-hex) when present; else the first of LC_ALL,
// LC_MESSAGES and LANG that names a known locale ("zh_TW.UTF-8" => 0x0404);
// else English (United States), 0x0409.
LANGID WINAPI GetUserDefaultUILanguage(void);

#ifdef __cplusplus
}
#endif
