; The start-up and the stop: NsInit with its ten values, the exit event
; registered, and two stops, each of which fires the exit event.
!define LIBRARY_PATH ""
!define VERSION "1.2.3"
!define VERSION_CODE "17"
!define TYPE "0"
!define GID "gid1"
!define GAME_ID "1001"
!define SUB_CHANNEL "sub1"
!define ENV_ID "env1"
!define HWND ""
!define PUBLISHED_GAMES "{}"

Function OnExit
  DetailPrint "exit event"
FunctionEnd

Section
  Halvorin::NsInit "${LIBRARY_PATH}" "${VERSION}" "${VERSION_CODE}" "${TYPE}" "${GID}" \
      "${GAME_ID}" "${SUB_CHANNEL}" "${ENV_ID}" "${HWND}" "${PUBLISHED_GAMES}"
  Pop $1
  DetailPrint "init $1"
  GetFunctionAddress $0 OnExit
  Halvorin::NsRegisterEvent "nsisExitEvent" $0
  Pop $1
  Halvorin::NsStopLauncher
  Pop $1
  DetailPrint "stop $1"
  Halvorin::NsStopLauncher
  Pop $1
  DetailPrint "stop $1"
SectionEnd
