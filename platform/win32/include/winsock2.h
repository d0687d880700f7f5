// Stand-in for <winsock2.h>: only the address family constant in use.
#pragma once

// Needed by the analytics MAC address (GetAdaptersAddresses' family).
#ifndef AF_UNSPEC
#define AF_UNSPEC 0
#endif
