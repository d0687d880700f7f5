// Connectivity: the network list manager and wininet's connected state, both
// answering from the machine settings.
#include <atomic>

#include "connectivity_p.h"
#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "netlistmgr.h"
#include "wininet.h"

namespace {

// "1" connected, "0" not connected, "unavailable": no network list manager.
std::string ConnectedSetting() { return standin::GetMachineSetting("connected", "1"); }

// A minimal network list manager whose answers read the connected machine setting at each call,
// not at creation.
class NetworkListManager final : public INetworkListManager {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_INetworkListManager) {
            *ppvObject = static_cast<INetworkListManager*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    // Atomic count, so AddRef and Release may come from any thread; the last Release deletes the
    // object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE get_IsConnectedToInternet(VARIANT_BOOL* pbIsConnected) override {
        return Answer(pbIsConnected);
    }
    HRESULT STDMETHODCALLTYPE get_IsConnected(VARIANT_BOOL* pbIsConnected) override {
        return Answer(pbIsConnected);
    }

private:
    // Private, so the object can only be destroyed through Release.
    ~NetworkListManager() = default;

    // Any setting other than 0 counts as connected, so both properties always give the same
    // answer.
    static HRESULT Answer(VARIANT_BOOL* connected) {
        if (!connected) {
            return E_POINTER;
        }
        *connected = ConnectedSetting() == "0" ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }

    std::atomic<ULONG> references_{1};
};

}  // namespace

namespace standin {

// Reference count: 1 from construction, 2 after a successful QueryInterface, back to 1 after
// Release, so the caller owns the only reference; if QueryInterface fails, Release drops it to 0
// and deletes the object.
HRESULT CreateNetworkListManager(REFIID riid, void** ppv) {
    if (ConnectedSetting() == "unavailable") {
        // Checked before creating, so no object is built when the class is unavailable.
        return REGDB_E_CLASSNOTREG;
    }
    auto* manager = new NetworkListManager;
    const HRESULT result = manager->QueryInterface(riid, ppv);
    manager->Release();
    return result;
}

}  // namespace standin

extern "C" {

const CLSID CLSID_NetworkListManager = {0xDCB00C01, 0x570F, 0x4A9B,
                                        {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetworkListManager = {0xDCB00000, 0x570F, 0x4A9B,
                                     {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};

// wininet_connected overrides; when absent it follows the connected setting, so connected=0 also
// makes this offline. The second argument is not used.
BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD) {
    const std::string setting = standin::GetMachineSetting(
        "wininet_connected", ConnectedSetting() == "0" ? "0" : "1");
    const bool connected = setting != "0";
    if (lpdwFlags) {
        *lpdwFlags = connected ? INTERNET_CONNECTION_LAN : INTERNET_CONNECTION_OFFLINE;
    }
    return connected ? TRUE : FALSE;
}

}  // extern "C"
