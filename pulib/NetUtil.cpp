/*
 * Implements PULIB's network helpers: an HTTP GET on a new REST client connection, a COM query of
 * the network list manager with a wininet fallback, and edits of URL text. UrlWithoutUserInfo and
 * TextWithoutUrlUserInfo share DropUserInfoAt, which scans an authority from a given offset and
 * erases everything in it up to its last "@". The text variant repeats this after every "://" and
 * resumes where the shortened authority ends.
 */
#include "pulib/NetUtil.h"

#include <cstring>

#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <objbase.h>
#include <netlistmgr.h>
#include <wininet.h>

namespace PULIB {

namespace {

constexpr char kSchemeEnd[] = "://";
constexpr size_t kSchemeEndLength = sizeof(kSchemeEnd) - 1;

// The zero test keeps strchr from matching its own terminator, which would otherwise end an
// authority at a zero character.
bool EndsAuthority(char c) { return c != '\0' && std::strchr("/?# \t\r\n", c) != nullptr; }

// Removes the user information of the authority that begins at `begin`;
// returns where the authority ends now.
size_t DropUserInfoAt(std::string& text, size_t begin) {
    size_t end = begin;
    while (end < text.size() && !EndsAuthority(text[end])) {
        ++end;
    }
    // Searches back from the authority's last character, so the last "@" wins: "u@x:p@h" loses
    // "u@x:p@". The range checks reject an "@" that lies before `begin`, outside this authority.
    const size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < begin || at >= end) {
        return end;
    }
    text.erase(begin, at + 1 - begin);
    // The old end moves left by the number of characters erased.
    return end - (at + 1 - begin);
}

}  // namespace

restclient::Response HttpGet(const std::string& url, int timeoutSeconds) {
    restclient::Connection connection("");
    connection.setTimeout(timeoutSeconds);
    return connection.get(url);
}

bool IsInternetConnected() {
    // When initialization succeeds, including when COM was already initialized on this thread, the
    // matching CoUninitialize below runs.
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
            // Only a definite "not connected" answer leads to the wininet check; a failed query
            // leaves connected true.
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
    // The scheme that is kept includes "://", so when originHasScheme is false the origin is only
    // a host and port.
    const std::string scheme = url.substr(0, hostStart);
    if (rest == std::string::npos) {
        return originHasScheme ? origin : scheme + origin;
    }
    return (originHasScheme ? origin : scheme + origin) + url.substr(rest);
}

std::string UrlWithoutUserInfo(const std::string& url) {
    std::string result = url;
    const size_t scheme = result.find(kSchemeEnd);
    // Without a scheme the authority starts at 0. The returned end is not needed, because one URL
    // has one authority.
    DropUserInfoAt(result, scheme == std::string::npos ? 0 : scheme + kSchemeEndLength);
    return result;
}

std::string TextWithoutUrlUserInfo(const std::string& text) {
    std::string result = text;
    size_t from = 0;
    for (;;) {
        const size_t scheme = result.find(kSchemeEnd, from);
        if (scheme == std::string::npos) {
            return result;
        }
        // Each pass resumes at the end of the trimmed authority, past the "://" just found, so the
        // loop always advances and ends.
        from = DropUserInfoAt(result, scheme + kSchemeEndLength);
    }
}

}  // namespace PULIB
