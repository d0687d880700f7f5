; The exports before any window exists, called from the script and again
; from inside the exit event (re-entrantly, while NsStopLauncher runs).
Function OnFirst
  DetailPrint "first"
FunctionEnd

Function OnExit
  DetailPrint "exit event"
  Call AskEverything
FunctionEnd

Function AskEverything
  Halvorin::NsIsUpdateLauncher
  Pop $1
  DetailPrint "update $1"
  Halvorin::NsGetInstallPath
  Pop $1
  DetailPrint "path [$1]"
  Halvorin::NsSetProgressValue 5
  Pop $1
  DetailPrint "progress $1"
  Halvorin::NsGetText "INSTALL_MSGBOX_CONFIRM"
  Pop $1
  DetailPrint "text $1"
  Halvorin::NsGetText "NO_SUCH_KEY"
  Pop $1
  DetailPrint "text $1"
  Halvorin::NsGetTimestamp
  Pop $1
  DetailPrint "time $1"
FunctionEnd

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "gid1" "1001" "sub1" "env1" "" "{}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnFirst
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Call AskEverything
  Halvorin::NsStopLauncher
  Pop $1
  DetailPrint "stop $1"
SectionEnd
