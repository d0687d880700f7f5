; The demo: the start-up with the ten values that an installer passes, the
; script callbacks, the texts and names that a script asks for, and the stop.
Function OnExit
  DetailPrint "nsisExitEvent: the application stopped"
FunctionEnd

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "demo" "1001" "demo_sub" "prod" "" "{}"
  Pop $0
  DetailPrint "NsInit pushed $0"
  GetFunctionAddress $1 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $1
  Pop $0

  Halvorin::NsGetText "INSTALL_INSTALL"
  Pop $0
  DetailPrint "INSTALL_INSTALL reads [$0]"
  Halvorin::NsGetText "UNINSTALL_TITLE"
  Pop $0
  DetailPrint "UNINSTALL_TITLE reads [$0]"
  Halvorin::NsConfirmLinkName "Cindrath Launcher"
  Pop $0
  DetailPrint "the desktop shortcut would be named [$0]"
  Halvorin::NsGetTimestamp
  Pop $0
  DetailPrint "timestamp $0"
  Halvorin::NsIsUpdateLauncher
  Pop $0
  DetailPrint "updating an installed launcher: $0"

  Halvorin::NsStopLauncher
  Pop $0
  DetailPrint "NsStopLauncher pushed $0"
SectionEnd
