// CLauncherApp's direct Windows calls: the single-instance mutex, the window
// messages to the running instance and to the caller's window, the registry
// value of the language, the common desktop and the end of the process.

#include "LauncherApp.h"

#include <QCoreApplication>
#include <string>

#include "BaseWindow.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Timber.h"
#include "pulib/Registry.h"
#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <shlobj.h>

namespace {

// The window class that Qt gives the program's top-level windows.
const wchar_t kQtWindowClass[] = L"Qt5152QWindowIcon";

// A hung or closed caller's window costs at most this much per progress value.
constexpr UINT kProgressSendTimeoutMs = 200;

}  // namespace

bool CLauncherApp::checkSingleInstance(const QString& mutexName, const QString& title) {
    const std::wstring name = mutexName.toStdWString();
    // The handle stays open until the process ends: the name is taken as long
    // as this process lives.
    static_cast<void>(CreateMutexW(nullptr, TRUE, name.c_str()));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const std::wstring windowTitle = title.toStdWString();
        HWND running = FindWindowW(kQtWindowClass, windowTitle.c_str());
        if (IsWindow(running)) {
            PostMessageW(running, WM_ACTIVATE_INSTANCE, 0, 0);
        }
        stop();
        QCoreApplication::quit();
        return false;
    }
    getOptions()->instanceMutexName = mutexName;
    return true;
}

void CLauncherApp::releaseInstanceMutex(const QString& mutexName) {
    // An empty name would be a new unnamed mutex: nothing to give up.
    if (mutexName.isEmpty()) {
        return;
    }
    const std::wstring name = mutexName.toStdWString();
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (mutex != nullptr) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

void CLauncherApp::notifyUpdateProgress(int32_t value) {
    const int32_t target = getOptions()->hwnd;
    if (target == 0) {
        return;
    }
    TIMBER_LOG(timber::Debug, "notifyUpdateProgress hwnd: %lld, value: %d",
               static_cast<long long>(target), value);
    // Window handles are 32-bit values, sign-extended where pointers are wider.
    HWND hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(target));
    int32_t data = value;
    COPYDATASTRUCT copyData{};
    copyData.dwData = COPYDATA_PROGRESS;
    copyData.cbData = sizeof(data);
    copyData.lpData = &data;
    SetLastError(0);
    DWORD_PTR result = 0;
    const LRESULT sent = SendMessageTimeoutW(
        hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&copyData),
        SMTO_BLOCK | SMTO_ABORTIFHUNG, kProgressSendTimeoutMs, &result);
    if (sent == 0) {
        TIMBER_LOG(timber::Error, "notifyInstallProgress fail,error: %d",
                   static_cast<int>(GetLastError()));
    }
}

QString CLauncherApp::registryLanguage() {
    const std::wstring channel =
        QString::fromStdString(CLauncherInitMgr::getInstance().channel_name).toStdWString();
    PULIB::CRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    std::wstring value;
    DWORD type = 0;
    const LONG read = registry.GetStringValue(L"SOFTWARE\\Microsoft\\orsand\\" + channel, L"lang",
                                              value, type, KEY_READ | KEY_WOW64_64KEY);
    return read == ERROR_SUCCESS ? QString::fromStdWString(value) : QString();
}

QString CLauncherApp::commonDesktopFolder() {
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE)) {
        return QString();
    }
    return QString::fromWCharArray(folder);
}

void CLauncherApp::exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }
