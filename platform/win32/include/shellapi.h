// Stand-in for <shellapi.h>: starting programs and opening URLs, never
// through a shell.
//
// - A program is any executable file: lpFile with a separator is a path
//   (relative to lpDirectory when given); a bare name is looked for in
//   lpDirectory (or the current folder), then along PATH. It is started with
//   posix_spawn in lpDirectory, its parameters split by the Windows
//   command-line rules (CommandLineToArgvW), argv[0] being its full path
//   (a relative lpDirectory is taken from the caller's working folder).
// - A URL (lpFile of the form scheme:...) is opened only when it is an
//   absolute http or https URL: by the program that the machine setting
//   "url_opener" names (e.g. xdg-open), given the URL as its one argument;
//   without that setting the URL is only journalled. Other schemes fail with
//   SE_ERR_NOASSOC.
// - Every call is journalled in the machine's "shell" journal, one line of
//   tab-separated fields: function, verb, file, parameters, folder, show,
//   result (the hInstApp value), and what was done ("pid=N", "journalled",
//   "opener pid=N" or "refused").
// - Verbs: none, "open" and "runas" (any case); others fail with
//   SE_ERR_NOASSOC.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::RunProcess and PULIB::OpenUrl (nShow takes winuser.h's
// SW_ values).
#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

// hInstApp and ShellExecuteA results at or below 32 are these errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

// With SEE_MASK_NOCLOSEPROCESS, hProcess receives a handle to the started
// process (PROCESS_ALL_ACCESS), to be closed by the caller. On failure
// hInstApp holds the SE_ERR_ code and GetLastError the Windows error.
BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
// A result above 32 is success.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd);

// Splits a command line by the Windows rules: the program name (argv[0]) ends
// at the first blank, or is everything between a leading quote and the next
// one; in the other arguments 2n backslashes and a quote give n backslashes
// and open or close quoting, 2n+1 backslashes and a quote give n backslashes
// and a literal quote, other backslashes are literal, and "" inside quotes is
// a literal quote. An empty line gives the program's own path. The result is
// one block, released with LocalFree.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

#ifdef __cplusplus
}
#endif
