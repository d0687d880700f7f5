// CUninstallService's direct Windows calls: the launcher's uninstall key, the
// folders it never removes and the environment-change broadcast.
#include <QDir>
#include <string>

#include "UninstallService.h"
#include "datamgr/LauncherInitMgr.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"
#include "pulib/WindowsInclude.h"
// After windows.h, as the system wants it.
#include <shlobj.h>

namespace {

constexpr UINT kBroadcastTimeoutMs = 1000;

// The system's folders and the user's that an uninstall must leave whole.
constexpr int kProtectedFolders[] = {
    CSIDL_WINDOWS,          CSIDL_SYSTEM,
    CSIDL_SYSTEMX86,        CSIDL_PROGRAM_FILES,
    CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_COMMON_APPDATA,   CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_PROFILE,          CSIDL_DESKTOPDIRECTORY,
    CSIDL_PERSONAL,         CSIDL_APPDATA,
    CSIDL_LOCAL_APPDATA,
};

// "C:\\Games\\" and "c:/games" compare equal.
QString Comparable(const QString& path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path)).toLower();
}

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

QStringList CUninstallService::protectedFolders() {
    QStringList folders;
    for (int id : kProtectedFolders) {
        WCHAR folder[MAX_PATH] = {};
        if (SHGetSpecialFolderPathW(nullptr, folder, id, FALSE)) {
            folders.append(QString::fromWCharArray(folder));
        }
    }
    // The folder that installs go to, as the installer reads it.
    const std::wstring programFiles = PULIB::GetProgramFiles64Dir();
    if (!programFiles.empty()) {
        folders.append(QString::fromStdWString(programFiles));
    }
    folders.append(QDir::homePath());
    folders.removeAll(QString());
    return folders;
}

bool CUninstallService::isDriveRoot(const QString& folder) {
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    WCHAR volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH)) {
        return false;
    }
    return Comparable(QString::fromWCharArray(volume)) == Comparable(folder);
}
