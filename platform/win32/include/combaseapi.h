// Stand-in for <combaseapi.h>: the few COM services in use. COM is
// initialised per thread (counted, with the apartment kind of the first
// initialisation); objects are plain C++ objects with reference counts.
#pragma once

#include "guiddef.h"
#include "unknwn.h"
#include "windows_types.h"
#include "winerror.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

// Needed by PULIB::CreateGuidString and the analytics ids: a random
// (version 4) GUID; E_FAIL (the GUID untouched) when the machine setting
// "guid_creation" is 0.
HRESULT WINAPI CoCreateGuid(GUID* pguid);

// Needed by PULIB::IsInternetConnected.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// dwCoInit: a COINIT value (objbase.h). S_OK for the thread's first initialisation, S_FALSE for a
// further one of the same kind, RPC_E_CHANGED_MODE for one of the other kind.
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void WINAPI CoUninitialize(void);

#ifdef __cplusplus
}  // extern "C"

// The classes the stand-in knows: CLSID_NetworkListManager (netlistmgr.h).
// CO_E_NOTINITIALIZED before CoInitializeEx on this thread.
extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter,
                                           DWORD dwClsContext, REFIID riid, LPVOID* ppv);
#endif
