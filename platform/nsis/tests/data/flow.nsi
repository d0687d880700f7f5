; Labels, Goto, StrCmp, IntCmp, Call and Return, and .onInit before the sections.
Function .onInit
  DetailPrint "init"
FunctionEnd

Function Countdown
  loop:
    DetailPrint "count $0"
    IntOp $0 $0 - 1
    IntCmp $0 0 done done loop
  done:
  Return
  DetailPrint "never after Return"
FunctionEnd

Function Compare
  IntCmp $1 $2 equal less more
  equal:
    DetailPrint "$1 = $2"
    Return
  less:
    DetailPrint "$1 < $2"
    Return
  more:
    DetailPrint "$1 > $2"
FunctionEnd

Section "first"
  StrCpy $0 3
  Call Countdown
  StrCpy $1 5
  StrCpy $2 0x5
  Call Compare
  StrCpy $2 -1
  Call Compare
  StrCpy $1 010
  StrCpy $2 9
  Call Compare
SectionEnd

Section "second"
  StrCmp "Hello" "HELLO" 0 +2
    DetailPrint "StrCmp ignores case"
  StrCmp "a" "b" +2
    DetailPrint "StrCmp different"
  StrCmp "a" "b" same
    DetailPrint "fell through"
  Goto end
  same:
    DetailPrint "never"
  end:
  Goto +2
    DetailPrint "skipped"
  DetailPrint "end"
SectionEnd
