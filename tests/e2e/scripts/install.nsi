; The script-driven install (run type 0, or TYPE): the window's install
; button runs OnInstall, which copies the launcher (LAUNCHER) into the install
; folder and reports its progress; HalvorinDriver plays the user (PLAN) and
; writes what it saw into OUT. HWND: the caller's window; PUBLISHED_GAMES: the
; published games' JSON; EXTRA: a second file that OnInstall copies after the
; launcher and its first progress (a missing one fails the copy, which raises
; the error flag); ABORT: a text with which OnInstall then aborts.
!define TYPE "0"
!define PLAN "install"
!define OUT "."
!define HWND ""
!define LAUNCHER ""
!define PUBLISHED_GAMES "[1001]"
!define EXTRA ""
!define ABORT ""

Function OnInstall
  Halvorin::NsGetInstallPath
  Pop $2
  DetailPrint "install into $2"
  Halvorin::NsIsUpdateLauncher
  Pop $1
  DetailPrint "update $1"
  CopyFiles "${LAUNCHER}" "$2"
  Halvorin::NsSetProgressValue 40
  Pop $1
  StrCmp "${EXTRA}" "" +2
  CopyFiles "${EXTRA}" "$2"
  StrCmp "${ABORT}" "" +2
  Abort "${ABORT}"
  Halvorin::NsSetProgressValue 100
  Pop $1
FunctionEnd

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.0.2" "1002" "${TYPE}" "gid1" "1001" "sub1" "env1" "${HWND}" "${PUBLISHED_GAMES}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnInstall
  Halvorin::NsRegisterEvent "nsisInstallEvent" $0
  Pop $1
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  HalvorinDriver::Drive "${PLAN}" "${OUT}"
  Pop $1
  Halvorin::NsShowInstallWnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
