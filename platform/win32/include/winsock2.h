// Stand-in for <winsock2.h>: only the address family constant in use.
#pragma once

// Marks the header as included, as the SDK's does: <iphlpapi.h> declares the
// functions that need Winsock 2 only after it.
#define _WINSOCK2API_

// Needed by the analytics MAC address (GetAdaptersAddresses' family).
#ifndef AF_UNSPEC
#define AF_UNSPEC 0
#endif
