; The uninstaller: the window's uninstall task runs OnUninstall on a worker of
; the plug-in, which calls the exports from there, stops the application and
; at its very end creates the folder MARKER, so that the one who plays the
; user can tell whether the finished page came only after it; PAUSE is how
; long it waits before that (milliseconds). PLAN is the user's (uninstall-user).
!define MARKER ""
!define PAUSE "2000"
!define PLAN ""

Function OnUninstall
  DetailPrint "uninstall event"
  Halvorin::NsGetInstallPath
  Pop $1
  DetailPrint "path [$1]"
  Halvorin::NsSetProgressValue 60
  Pop $1
  DetailPrint "progress $1"
  Halvorin::NsIsUpdateLauncher
  Pop $1
  DetailPrint "update $1"
  Halvorin::NsGetText "UNINSTALL_BYE"
  Pop $1
  DetailPrint "text $1"
  Halvorin::NsStopLauncher
  Pop $1
  DetailPrint "stop $1"
  Sleep ${PAUSE}
  CreateDirectory "${MARKER}"
FunctionEnd

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "gid1" "1001" "sub1" "env1" "" "{}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnUninstall
  Halvorin::NsRegisterEvent "nsisUninstallEvent" $0
  Pop $1
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Halvorin::NsShowUninstallWnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
