; Shows the install window with HalvorinDriver answering every question with
; its second button (OUT: the driver's folder), and runs it until it closes.
!define OUT "."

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
  HalvorinDriver::Drive "answer=second" "${OUT}"
  Pop $1
  Halvorin::NsShowInstallWnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
