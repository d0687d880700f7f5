// Stand-in for <wininet.h>: the connected state. The machine setting
// "wininet_connected" ("1" or "0") decides it; without it the answer follows
// the setting "connected" (see netlistmgr.h), connected by default.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_PROXY 0x04
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40

// Needed by PULIB::IsInternetConnected as its fallback.
BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved);

#ifdef __cplusplus
}
#endif
