// CUninstallService's direct Windows calls: the launcher's uninstall key and
// the environment-change broadcast.
#include <string>

#include "UninstallService.h"
#include "datamgr/LauncherInitMgr.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"

namespace {

constexpr UINT kBroadcastTimeoutMs = 1000;

}  // namespace

QString CUninstallService::readInstallValue(const wchar_t* name) {
    // Written by the installer script: "TQR_<channel>_is1", in the 64-bit view.
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_" +
                             PULIB::Utf8ToWString(CLauncherInitMgr::getInstance().channel_name) +
                             L"_is1";
    PULIB::CRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    std::wstring value;
    DWORD type = 0;
    const LONG read = registry.GetStringValue(key, name, value, type, KEY_READ | KEY_WOW64_64KEY);
    return read == ERROR_SUCCESS ? QString::fromStdWString(value) : QString();
}

void CUninstallService::broadcastEnvironmentChange() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                        kBroadcastTimeoutMs, nullptr);
}
