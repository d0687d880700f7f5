#include "InstallGuid.h"

#include <string>

#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"
#include "pulib/WindowsInclude.h"

namespace {

constexpr wchar_t kGuidKey[] = L"SOFTWARE\\Microsoft\\orsand";
constexpr wchar_t kGuidValue[] = L"InstallGuid";

}  // namespace

CInstallGuid& CInstallGuid::instance() {
    static CInstallGuid guid;
    return guid;
}

std::string CInstallGuid::get() {
    if (!guid_.empty()) {
        return guid_;
    }
    PULIB::CRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    std::wstring value;
    DWORD type = 0;
    (void)registry.GetStringValue(kGuidKey, kGuidValue, value, type, KEY_READ | KEY_WOW64_64KEY);
    if (value.empty()) {
        const std::string made = PULIB::CreateGuidString();
        if (made.empty()) {
            // A lone "v3" would become every later install's identifier.
            return std::string();
        }
        value = PULIB::Utf8ToWString("v3" + made);
        // Without the stored value this process keeps its GUID in the cache.
        (void)registry.SetValue(kGuidKey, kGuidValue, value, REG_SZ, KEY_WOW64_64KEY);
    }
    guid_ = PULIB::WStringToUtf8(value);
    return guid_;
}
