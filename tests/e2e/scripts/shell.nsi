; The shell and system calls: shortcut names, the change broadcast and
; ending processes by name.
!define LINK_NAME "Game"
!define KILL_NAME "none"
!define KILL_FOLDER ""

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "gid1" "1001" "sub1" "env1" "" "{}"
  Pop $1
  DetailPrint "init $1"
  Halvorin::NsConfirmLinkName "${LINK_NAME}"
  Pop $1
  DetailPrint "link [$1]"
  Halvorin::NsNotifyBoardcast
  Pop $1
  DetailPrint "broadcast $1"
  Halvorin::NsKillProcess "${KILL_NAME}" "${KILL_FOLDER}"
  Pop $1
  DetailPrint "kill $1"
SectionEnd
