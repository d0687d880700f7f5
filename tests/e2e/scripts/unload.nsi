; A script that ends without stopping the application: the installer then
; tells the plug-in NSPIM_UNLOAD and unloads it. TYPE: the run type.
!define TYPE "0"

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "" "1.2.3" "17" "${TYPE}" "gid1" "1001" "sub1" "env1" "" "{}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Halvorin::NsGetText "CLOSE"
  Pop $1
  DetailPrint "text $1"
SectionEnd
