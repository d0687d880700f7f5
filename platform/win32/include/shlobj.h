// Stand-in for <shlobj.h>: special folders and shell change notices.
#pragma once

#include "winnt.h"

// Needed by the desktop shortcut scan. The common desktop is the folder
// "common_desktop" of the stand-in machine.
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019

// Needed by the shell and environment change broadcast.
#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNF_IDLIST 0x0000
#define SHCNF_PATHW 0x0005
#define SHCNF_FLUSH 0x1000

#ifdef __cplusplus
extern "C" {
#endif

// Writes the folder's path (at most MAX_PATH characters with the terminator)
// and returns TRUE; FALSE for a folder the stand-in does not know or a path
// that does not fit. The machine's folders always exist, whatever fCreate.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

// Recorded in the machine's "shell_change" journal; nothing else happens.
void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

#ifdef __cplusplus
}
#endif
