; Shows the install window (or, with -DKIND=Uninstall, the uninstall window)
; and runs it until it closes; a second instance comes back with -1.
!define KIND "Install"

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "gid1" "1001" "sub1" "env1" "" "{}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Halvorin::NsShow${KIND}Wnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
