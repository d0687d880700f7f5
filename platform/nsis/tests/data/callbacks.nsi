; A script function run from inside plug-in calls: on the calling thread and
; on a plug-in's worker while the calling thread waits; it calls the plug-in
; again from there.
Function OnEvent
  DetailPrint "event"
  NsTest::Echo "from callback"
  Pop $1
  DetailPrint "echo $1"
FunctionEnd

Section
  GetFunctionAddress $0 OnEvent
  NsTest::CallBack $0
  Pop $2
  DetailPrint "main result $2"
  NsTest::CallBackFromWorker $0
  Pop $2
  DetailPrint "worker result $2"
SectionEnd
