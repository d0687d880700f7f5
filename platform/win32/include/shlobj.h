// Stand-in for <shlobj.h>: special folders and shell change notices.
#pragma once

#include "winnt.h"

// Needed by the desktop shortcut scan. The common desktop is the folder
// "common_desktop" of the stand-in machine.
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019

// Needed by the uninstaller, which never removes these folders or one that
// holds them. The system's are folders of the stand-in machine: "Windows",
// "Windows/System32", "Windows/SysWOW64", "Program Files" (as the registry's
// "ProgramW6432Dir"), "Program Files (x86)", "Program Files/Common Files" and
// "ProgramData". The user's lie in the home folder ($HOME), which is the
// profile: "Desktop", "Documents", "AppData/Roaming", "AppData/Local".
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_PROGRAM_FILES_COMMON 0x002b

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
// that does not fit. The machine's folders always exist, whatever fCreate;
// the user's are created only when fCreate is TRUE, and the profile is
// $HOME (FALSE without one).
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

// Recorded in the machine's "shell_change" journal; nothing else happens.
void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

#ifdef __cplusplus
}
#endif
