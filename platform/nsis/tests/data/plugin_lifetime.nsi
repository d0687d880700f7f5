; A plug-in is unloaded after each call until it registers a callback.
Section
  NsTest::Count
  Pop $0
  NsTest::Count
  Pop $1
  NsTest::Register
  Pop $2
  NsTest::Register
  Pop $3
  NsTest::Count
  Pop $4
  NsTest::Count
  Pop $5
  DetailPrint "$0 $1 $2 $3 $4 $5"
SectionEnd
