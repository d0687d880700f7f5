// Stand-in for the user32 part of <windows.h>: windows and window messages.
//
// A window is a top-level Qt window or a caller window (standin/windows.h) of
// any process on the stand-in machine; its HWND is a small positive number
// that is unique on the machine. Messages cross processes; WM_COPYDATA is the
// only message whose lParam data travels with it, every other lParam is
// passed on as a number. Sends always behave as SMTO_BLOCK: a thread waiting
// in SendMessageTimeoutW does not take messages sent to its own windows.
#pragma once

#include "winnt.h"

// Needed by the embedded resource: a resource named by a number.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// Message parameters and results.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD_PTR* PDWORD_PTR;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

// Needed by the windows' nativeEvent handlers: the message that arrives with
// the event type "windows_generic_MSG".
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate;
} MSG, *PMSG, *LPMSG;

// Needed by the progress message (COPYDATA_PROGRESS) in both directions.
typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// Needed by the window-message code and the broadcast of environment changes.
#define WM_SETTINGCHANGE 0x001A
#define WM_COPYDATA 0x004A
#define WM_NCHITTEST 0x0084
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400

// Needed by the caption band (WM_NCHITTEST result) and the close command.
#define HTCAPTION 2
#define SC_CLOSE 0xF060

// Needed by the environment-change broadcast and by bringing a window to the front.
#define HWND_BROADCAST ((HWND)(ULONG_PTR)0xffff)
#define HWND_TOP ((HWND)(ULONG_PTR)0)
#define HWND_BOTTOM ((HWND)(ULONG_PTR)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)

// Needed by SendMessageTimeoutW callers.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

// Needed by bringing a window to the front and by starting processes.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// Needed by bringing a window to the front.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the single-instance check. Either name may be null (any); names
// compare without regard to ASCII letter case.
HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
BOOL WINAPI IsWindow(HWND hWnd);

// Needed by the single-instance check (WM_USER + 100). HWND_BROADCAST is
// recorded in the machine's "broadcast" journal and goes to no window.
BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Needed by the progress message and the environment-change broadcast.
// Returns 0 with ERROR_TIMEOUT when the window did not answer within uTimeout
// milliseconds (at once with SMTO_ABORTIFHUNG when its thread is hung), and 0
// with ERROR_INVALID_WINDOW_HANDLE for an unknown or vanished window.
// *lpdwResult is written only on success.
LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult);

// Needed by bringing a window to the front. They act on windows of this
// process; for a window of another process they fail (ERROR_ACCESS_DENIED).
BOOL WINAPI IsIconic(HWND hWnd);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags);

// Needed by the analytics screen size: the primary screen's width and height
// in pixels (machine setting "screen_size" as "<width>x<height>", default
// 1920x1080); 0 for any other index.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int WINAPI GetSystemMetrics(int nIndex);

#ifdef __cplusplus
}
#endif
