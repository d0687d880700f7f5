; The plug-in ends the process in the middle of a call.
Section
  DetailPrint "before"
  NsTest::Exit 42
  DetailPrint "never"
SectionEnd
