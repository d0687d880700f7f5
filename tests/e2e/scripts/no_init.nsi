; Exports called before NsInit: those that use the host values of an earlier
; export pop and push nothing, and no window can be shown.
Section
  Push "sentinel"
  Halvorin::NsGetTimestamp
  Pop $1
  DetailPrint "$1"
  Halvorin::NsConfirmLinkName "Game"
  Pop $1
  DetailPrint "$1"
  Halvorin::NsShowInstallWnd
  Pop $1
  DetailPrint "show $1"
SectionEnd
