// COM: per-thread initialisation, object creation and random GUIDs.
#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "connectivity_p.h"
#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "netlistmgr.h"
#include "objbase.h"

namespace {

// Per-thread COM state: how many initialisations are outstanding and which apartment kind they
// chose.
struct Apartment {
    int initialised = 0;  // CoInitializeEx calls not yet undone
    DWORD kind = 0;
};

thread_local Apartment tApartment;

// Loops because getrandom may return fewer bytes than asked; retries on EINTR and fails on any
// other error or a zero return.
bool FillRandom(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::getrandom(bytes + done, size - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

extern "C" {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                          {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT WINAPI CoCreateGuid(GUID* pguid) {
    if (!pguid) {
        return E_INVALIDARG;
    }
    GUID guid{};
    // A machine setting of guid_creation=0 makes every call fail with E_FAIL.
    if (standin::GetMachineSetting("guid_creation", "1") == "0" ||
        !FillRandom(&guid, sizeof(guid))) {
        return E_FAIL;
    }
    // Version 4 (random) in the top bits of Data3, the RFC 4122 variant in
    // the top bits of Data4[0].
    guid.Data3 = static_cast<WORD>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
    *pguid = guid;
    return S_OK;
}

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
    // Only the apartment-threaded bit is compared, so other flags leave the kind unchanged.
    // Example: apartment-threaded gives S_OK, the same again S_FALSE with count 2, then
    // multithreaded gives RPC_E_CHANGED_MODE and the count stays 2.
    const DWORD kind = dwCoInit & COINIT_APARTMENTTHREADED;
    if (tApartment.initialised > 0 && tApartment.kind != kind) {
        return RPC_E_CHANGED_MODE;
    }
    tApartment.kind = kind;
    return tApartment.initialised++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize(void) {
    // Extra calls once the count is 0 do nothing.
    if (tApartment.initialised > 0) {
        --tApartment.initialised;
    }
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid,
                                LPVOID* ppv) {
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // *ppv is already null here, so each failure leaves it null; creation requires an outstanding
    // CoInitializeEx on this thread.
    if (tApartment.initialised == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (pUnkOuter) {
        return E_NOTIMPL;  // no class of ours supports aggregation
    }
    if (rclsid == CLSID_NetworkListManager) {
        return standin::CreateNetworkListManager(riid, ppv);
    }
    return REGDB_E_CLASSNOTREG;
}

}  // extern "C"
