#include "pulib/NetUtil.h"

#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <objbase.h>
#include <netlistmgr.h>
#include <wininet.h>

namespace PULIB {

restclient::Response HttpGet(const std::string& url, int timeoutSeconds) {
    restclient::Connection connection("");
    connection.setTimeout(timeoutSeconds);
    return connection.get(url);
}

bool IsInternetConnected() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return true;
    }
    bool connected = true;
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)))) {
        INetworkListManager* manager = nullptr;
        if (SUCCEEDED(unknown->QueryInterface(IID_INetworkListManager,
                                              reinterpret_cast<void**>(&manager)))) {
            VARIANT_BOOL answer = VARIANT_TRUE;
            if (SUCCEEDED(manager->get_IsConnectedToInternet(&answer)) &&
                answer != VARIANT_TRUE) {
                DWORD flags = 0;
                connected = InternetGetConnectedState(&flags, 0) != FALSE;
            }
            manager->Release();
        }
        unknown->Release();
    }
    CoUninitialize();
    return connected;
}

std::string ReplaceUrlHost(const std::string& url, const std::string& origin,
                           bool originHasScheme) {
    if (url.empty()) {
        return std::string();
    }
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        return url;
    }
    const size_t hostStart = schemeEnd + 3;
    const size_t rest = url.find_first_of("/?#", hostStart);
    const std::string scheme = url.substr(0, hostStart);
    if (rest == std::string::npos) {
        return originHasScheme ? origin : scheme + origin;
    }
    return (originHasScheme ? origin : scheme + origin) + url.substr(rest);
}

}  // namespace PULIB
