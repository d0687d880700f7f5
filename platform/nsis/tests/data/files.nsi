; The file commands, with the installer's backslashes.
Section
  CreateDirectory "$INSTDIR\a\b"
  CopyFiles /SILENT "$EXEDIR\src\*.txt" "$INSTDIR\a\b"
  CopyFiles "$EXEDIR\src\one.txt" "$INSTDIR\single.txt"
  CopyFiles "$EXEDIR\src" "$INSTDIR\tree"
  CopyFiles "$EXEDIR\src" "$INSTDIR\gone"
  Delete "$INSTDIR\a\b\t*.txt"
  Delete "$INSTDIR\missing.txt"
  RMDir "$INSTDIR\tree"
  CreateDirectory "$INSTDIR\empty"
  RMDir "$INSTDIR\empty"
  RMDir /r "$INSTDIR\gone"
SectionEnd
