; The online install (run type 2): the installer fetches the package list,
; downloads the launcher package and runs it; HalvorinDriver plays the user
; of the window (PLAN) and writes what it saw into OUT.
!define PLAN "install"
!define OUT "."
!define HWND ""

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.0.2" "1002" "2" "gid1" "1001" "sub1" "env1" "${HWND}" "[1001]"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  HalvorinDriver::Drive "${PLAN}" "${OUT}"
  Pop $1
  DetailPrint "drive $1"
  Halvorin::NsShowInstallWnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
