; Push, Pop and Exch in every form, and inline plug-in parameters.
Section
  Push a
  Push b
  Push c        ; c b a
  Exch          ; b c a
  Pop $0        ; b
  StrCpy $1 x
  Exch $1       ; $1 = c, stack x a
  Push d        ; d x a
  Exch 2        ; a x d
  Pop $2
  Pop $3
  Pop $4
  DetailPrint "$0 $1 $2 $3 $4"
  NsTest::Join 3 one "two words" three
  Pop $5
  DetailPrint $5
SectionEnd
