// The install service's own Windows calls: the registry keys, views and value
// types that it hands to PULIB::CRegistry, and waiting for the programs it
// starts.
#include "InstallService.h"

#include <QDir>
#include <cstdint>
#include <string>

#include "datamgr/LauncherInitMgr.h"
#include "pulib/ProcessUtil.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"

namespace {

// The installed copy, written by the installer script.
constexpr wchar_t kInstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_%ls_is1";
// The per-user Run key: setAutoRun adds or removes the launcher's value here.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kChannelKey[] = L"SOFTWARE\\Microsoft\\orsand\\%ls";
constexpr wchar_t kOpenVerb[] = L"Open";

// The channel name, turned from UTF-8 to wide text, fills the %ls of the key formats.
std::wstring Channel() {
    return PULIB::Utf8ToWString(CLauncherInitMgr::getInstance().channel_name);
}

// With channel "abc", kInstallKey becomes "Software\...\Uninstall\TQR_abc_is1".
std::wstring ChannelKey(const wchar_t* format) {
    return PULIB::FormatWString(format, Channel().c_str());
}

PULIB::CRegistry Registry(HKEY root) {
    PULIB::CRegistry registry;
    registry.SetRootKey(root);
    return registry;
}

}  // namespace

// Reads from the 64-bit view; `found` tells a value that is missing or unreadable from one that is
// present but empty, since both return an empty string.
QString CInstallService::readInstallKeyString(const QString& valueName, bool* found) {
    std::wstring value;
    DWORD type = 0;
    const LONG result = Registry(HKEY_LOCAL_MACHINE)
                            .GetStringValue(ChannelKey(kInstallKey), valueName.toStdWString(),
                                            value, type, KEY_READ | KEY_WOW64_64KEY);
    if (found != nullptr) {
        *found = result == ERROR_SUCCESS;
    }
    return result == ERROR_SUCCESS ? QString::fromStdWString(value) : QString();
}

// Any failure to read gives 0, so callers cannot tell a missing value from a stored 0.
uint32_t CInstallService::readInstallKeyVersionCode() {
    DWORD value = 0;
    if (Registry(HKEY_LOCAL_MACHINE)
            .GetDwordValue(ChannelKey(kInstallKey), L"VersionCode", value, KEY_WOW64_64KEY) !=
        ERROR_SUCCESS) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

void CInstallService::setAutoRun(bool enable) {
    // The same "TQR_" prefix and channel as the install key, so each channel keeps its own autorun
    // entry.
    const std::wstring name = L"TQR_" + Channel();
    PULIB::CRegistry registry = Registry(HKEY_CURRENT_USER);
    if (!enable) {
        // A missing value is no error.
        static_cast<void>(registry.Delete(kRunKey, name, false, 0));
        return;
    }
    // Native backslashes and quotes around the path, so an install folder with blanks still names
    // one program.
    QString program = QDir(installPath()).filePath(QStringLiteral("Launcher.exe"));
    program.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString command = QStringLiteral("\"%1\" --autorun").arg(program);
    static_cast<void>(
        registry.SetValue(kRunKey, name, command.toStdWString(), REG_SZ, KEY_WOW64_64KEY));
}

// The gid goes under the channel's key in the current user's hive, in the 64-bit view.
void CInstallService::writeGidRegistryValue(const QString& gid) {
    static_cast<void>(Registry(HKEY_CURRENT_USER)
                          .SetValue(ChannelKey(kChannelKey), L"gid", gid.toStdWString(), REG_SZ,
                                    KEY_WOW64_64KEY));
}

// Returns false only when the process could not be started; then `code` holds the failure value
// and `exitCode` is left untouched.
bool CInstallService::runAndWait(const QString& file, const QString& parameters,
                                 const QString& folder, int64_t& code, uint32_t& exitCode) {
    HINSTANCE instance = nullptr;
    const std::wstring nativeFile = QDir::toNativeSeparators(file).toStdWString();
    const std::wstring nativeFolder = QDir::toNativeSeparators(folder).toStdWString();
    HANDLE process = PULIB::RunProcess(nativeFile.c_str(), parameters.toStdWString().c_str(),
                                       nativeFolder.c_str(), true, kOpenVerb, &instance);
    if (process == nullptr || process == INVALID_HANDLE_VALUE) {
        code = static_cast<int64_t>(reinterpret_cast<INT_PTR>(instance));
        return false;
    }
    // No timeout: the calling thread blocks for the program's whole run.
    WaitForSingleObject(process, INFINITE);
    DWORD exited = 0;
    // A code that cannot be read is no success.
    exitCode = GetExitCodeProcess(process, &exited) != FALSE ? exited : UINT32_MAX;
    CloseHandle(process);
    return true;
}
