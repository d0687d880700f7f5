; Translated texts as the script reads them (the string size may cut them).
Section
  Halvorin::NsInit "" "1" "1" "0" "" "" "" "" "" ""
  Pop $1
  DetailPrint "init $1"
  Halvorin::NsGetText "RETRY"
  Pop $1
  DetailPrint "[$1]"
  Halvorin::NsGetText "CLOSE"
  Pop $1
  DetailPrint "[$1]"
SectionEnd
