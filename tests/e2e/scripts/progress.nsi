; Progress values to the caller's window (HWND), read as integers.
!define HWND ""

Section
  Halvorin::NsInit "" "1.2.3" "17" "0" "gid1" "1001" "sub1" "env1" "${HWND}" "{}"
  Pop $1
  DetailPrint "init $1"
  Halvorin::NsSetProgressValue "0x1F"
  Pop $1
  Halvorin::NsSetProgressValue "017"
  Pop $1
  Halvorin::NsSetProgressValue "-42"
  Pop $1
  Halvorin::NsSetProgressValue "42abc"
  Pop $1
  Halvorin::NsSetProgressValue "08"
  Pop $1
  Halvorin::NsSetProgressValue ""
  Pop $1
  Halvorin::NsSetProgressValue "4294967295"
  Pop $1
  DetailPrint "progress $1"
SectionEnd
