// Stand-in for <unknwn.h>: the base of every COM interface. Objects are
// plain C++ objects with reference counts.
#pragma once

#include "guiddef.h"
#include "winnt.h"

// Needed by PULIB::IsInternetConnected (CoCreateInstance and QueryInterface).
extern "C" const IID IID_IUnknown;

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
