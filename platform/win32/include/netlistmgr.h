// Stand-in for <netlistmgr.h>: the network list manager's connectivity
// answer. The machine setting "connected" decides it: "1" (the default)
// connected, "0" not connected, "unavailable" makes CoCreateInstance fail with
// REGDB_E_CLASSNOTREG.
#pragma once

#include "combaseapi.h"
#include "wtypes.h"

extern "C" const CLSID CLSID_NetworkListManager;
extern "C" const IID IID_INetworkListManager;

// Needed by PULIB::IsInternetConnected.
struct INetworkListManager : public IUnknown {
    STDMETHOD(get_IsConnectedToInternet)(VARIANT_BOOL* pbIsConnected) = 0;
    STDMETHOD(get_IsConnected)(VARIANT_BOOL* pbIsConnected) = 0;

protected:
    ~INetworkListManager() = default;
};
