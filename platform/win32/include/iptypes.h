// Stand-in for <iptypes.h>, which <iphlpapi.h> includes: the adapter list
// that GetAdaptersAddresses fills, declared (as in the SDK) only when
// <winsock2.h> came first.
#pragma once

#include "windows_types.h"

// Needed by the analytics MAC address (n11 device functions).
#define MAX_ADAPTER_ADDRESS_LENGTH 8

#ifdef _WINSOCK2API_
typedef struct _IP_ADAPTER_ADDRESSES_LH {
    union {
        ULONGLONG Alignment;
        struct {
            ULONG Length;
            DWORD IfIndex;
        } s;
    } u;
    struct _IP_ADAPTER_ADDRESSES_LH* Next;
    PCHAR AdapterName;
    BYTE PhysicalAddress[MAX_ADAPTER_ADDRESS_LENGTH];
    ULONG PhysicalAddressLength;
} IP_ADAPTER_ADDRESSES_LH, IP_ADAPTER_ADDRESSES, *PIP_ADAPTER_ADDRESSES;
#endif
