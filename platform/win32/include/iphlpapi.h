// Stand-in for <iphlpapi.h>: the network adapters. As in the SDK,
// GetAdaptersAddresses is declared only when <winsock2.h> came first.
//
// The adapters are the system's interfaces in the order it lists them, with
// their hardware address; the loopback interface has none, as on Windows. The
// machine setting "network_adapters" replaces them with its own list:
// "<name>=<address>;..." where the address is hexadecimal bytes separated by
// "-" or ":" and may be empty ("lo=;eth0=00-1A-2B-3C-4D-5E").
#pragma once

#include "iptypes.h"
#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the analytics MAC address (n11 device functions).
#ifdef _WINSOCK2API_
// Fills AdapterAddresses (a buffer of *SizePointer bytes) with the linked
// list of adapters. ERROR_BUFFER_OVERFLOW with the size needed in
// *SizePointer when the buffer is too small (or null), ERROR_NO_DATA when
// there is no adapter, ERROR_INVALID_PARAMETER without SizePointer. Every
// family and flag gives the same list.
ULONG WINAPI GetAdaptersAddresses(ULONG Family, ULONG Flags, PVOID Reserved,
                                  PIP_ADAPTER_ADDRESSES AdapterAddresses, PULONG SizePointer);
#endif

#ifdef __cplusplus
}
#endif
