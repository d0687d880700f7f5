; The silent update (run type 1): no window; the script copies the launcher
; (LAUNCHER) into the installed folder (INSTALL) itself and reports its
; progress, which goes to the caller's window (HWND).
!define HWND ""
!define LAUNCHER ""
!define INSTALL ""

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.0.2" "1002" "1" "" "1001" "" "env1" "${HWND}" ""
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Halvorin::NsIsUpdateLauncher
  Pop $1
  DetailPrint "update $1"
  Halvorin::NsSetProgressValue 30
  Pop $1
  CopyFiles "${LAUNCHER}" "${INSTALL}"
  Halvorin::NsSetProgressValue 60
  Pop $1
  Halvorin::NsSetProgressValue 100
  Pop $1
  Halvorin::NsNotifyInstallFinish
  Pop $1
  DetailPrint "finish $1"
SectionEnd
