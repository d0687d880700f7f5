// The plug-in's entry points: DllMain and the fifteen functions that the
// installer script calls (Halvorin::NsInit, ...). Every result goes onto the
// installer's string stack; no exception leaves an export.
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "LauncherApp.h"
#include "filelog/Timber.h"
#include "nsis/pluginapi.h"
#include "pulib/ProcessUtil.h"
#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <shlobj.h>

namespace {

// The Windows file-name limit, terminator included.
constexpr int kPathUnits = MAX_PATH;
// The most a confirmed shortcut name may hold.
constexpr size_t kMaxLinkNameUnits = MAX_PATH - 1;

// Pops the top entry whole; an empty stack gives an empty text.
QString PopText() {
    const int size = std::max(nsis::hoststringsize(), 1);
    std::vector<WCHAR> buffer(static_cast<size_t>(size) + 1, 0);
    if (nsis::popstring(buffer.data()) != 0) {
        return QString();
    }
    return QString::fromWCharArray(buffer.data());
}

void PushText(const QString& text) { nsis::pushstring(text.toStdWString().c_str()); }

// Whether an export has recorded the host's values yet.
bool HostRecorded() { return nsis::hoststringsize() > 0; }

// The window-handle text of NsInit as a signed 64-bit decimal number:
// "1234" => 1234, "-5" => -5, "" => 0. False for any other text ("0x10",
// "12ab", a number beyond 64 bits), which leaves `value` at 0.
bool ParseWindowHandle(const QString& text, int64_t& value) {
    value = 0;
    if (text.isEmpty()) {
        return true;
    }
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+'))) {
        return false;
    }
    value = number;
    return true;
}

// The DLL's full file name in the ANSI code page as the application's one
// argument. QApplication keeps referring to it, so it lives for the process.
char** ApplicationArguments() {
    static char fileName[kPathUnits] = {};
    static char* arguments[] = {fileName, nullptr};
    GetModuleFileNameA(CLauncherApp::instance().module(), fileName, kPathUnits);
    return arguments;
}

// Runs an export's body; an escaping exception is logged, never passed on.
template <class Body>
void Guarded(const char* name, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s failed: %s", name, e.what());
    } catch (...) {
        TIMBER_LOG(timber::Error, "%s failed", name);
    }
}

// Told before the installer unloads the plug-in at the end of its run: by
// then everything that runs in the plug-in (the pools, the log's writer, the
// analytics) must have stopped, as it would otherwise run on in unloaded code.
UINT_PTR PluginCallback(nsis::NSPIM message) {
    if (message == nsis::NSPIM_UNLOAD) {
        Guarded("NSPIM_UNLOAD", [] { CLauncherApp::instance().unload(); });
    }
    return 0;
}

// Whether this load of the library has its callback registered.
std::atomic<bool> gStaysLoaded{false};

// Keeps the plug-in loaded for the rest of the installer's run, from the
// first call of any export on: the application pool runs from the moment the
// library is loaded, and the installer would otherwise unload the library
// after each call with the pool's threads still in it.
void StayLoaded(nsis::extra_parameters* extra) {
    if (gStaysLoaded.load() || extra == nullptr || extra->RegisterPluginCallback == nullptr) {
        return;
    }
    // 1: the module has its callback already.
    const int result =
        extra->RegisterPluginCallback(CLauncherApp::instance().module(), PluginCallback);
    gStaysLoaded = result == 0 || result == 1;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
    if (fdwReason == DLL_PROCESS_ATTACH) {
        // The first use builds the application object and starts its pool.
        CLauncherApp::instance().setModule(hinstDLL);
    }
    return TRUE;
}

NSIS_EXPORT void NsInit(HWND hwndParent, int string_size, WCHAR* variables,
                        nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    CLauncherApp& app = CLauncherApp::instance();
    StayLoaded(extra);
    nsis::recordhost(string_size, variables, stacktop, extra);
    // A start-up that throws failed: the script still gets its -1.
    bool initialised = false;
    Guarded("NsInit", [&] {
        tagInitParams params;
        params.libraryPath = PopText();
        params.version = PopText();
        params.versionCode = nsis::popint();
        params.type = nsis::popint();
        params.gid = PopText();
        params.gameId = PopText();
        params.subChannelName = PopText();
        params.envId = PopText();
        const QString hwndText = PopText();
        params.publishedGames = PopText();
        int64_t hwnd = 0;
        const bool hwndRead = ParseWindowHandle(hwndText, hwnd);
        params.hwnd = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(hwnd)));

        initialised = app.init(ApplicationArguments(), params);
        if (!hwndRead) {
            // Logged only now: the log file exists once the start-up got that far.
            TIMBER_LOG(timber::Warn, "hwnd[%s] is not a 64-bit decimal number; ignored",
                       hwndText.toUtf8().constData());
        }
    });
    nsis::pushint(initialised ? 0 : -1);
}

NSIS_EXPORT void NsRegisterEvent(HWND hwndParent, int string_size, WCHAR* variables,
                                 nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsRegisterEvent", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        const QString name = PopText();
        const int address = nsis::popint();
        CLauncherApp::instance().registerEvent(name, address);
        nsis::pushint(0);
    });
}

NSIS_EXPORT void NsShowInstallWnd(HWND hwndParent, int string_size, WCHAR* variables,
                                  nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsShowInstallWnd", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        nsis::pushint(CLauncherApp::instance().showWindow(CLauncherApp::kInstallWindow));
    });
}

NSIS_EXPORT void NsShowUninstallWnd(HWND hwndParent, int string_size, WCHAR* variables,
                                    nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsShowUninstallWnd", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        nsis::pushint(CLauncherApp::instance().showWindow(CLauncherApp::kUninstallWindow));
    });
}

NSIS_EXPORT void NsIsUpdateLauncher(HWND hwndParent, int string_size, WCHAR* variables,
                                    nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsIsUpdateLauncher", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        IBaseWindow* window = CLauncherApp::instance().window();
        nsis::pushint(window != nullptr && window->isUpdateLauncher() ? 1 : 0);
    });
}

NSIS_EXPORT void NsSetProgressValue(HWND hwndParent, int string_size, WCHAR* variables,
                                    nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsSetProgressValue", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        const int value = nsis::popint();
        CLauncherApp& app = CLauncherApp::instance();
        if (IBaseWindow* window = app.window()) {
            window->setProgressValue(value);
        } else {
            app.notifyUpdateProgress(value);
        }
        nsis::pushint(0);
    });
}

NSIS_EXPORT void NsGetInstallPath(HWND hwndParent, int string_size, WCHAR* variables,
                                  nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsGetInstallPath", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        IBaseWindow* window = CLauncherApp::instance().window();
        PushText(window != nullptr ? window->getInstallPath() : QString());
    });
}

NSIS_EXPORT void NsGetText(HWND hwndParent, int string_size, WCHAR* variables,
                           nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsGetText", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        PushText(CLauncherApp::instance().getText(PopText()));
    });
}

// NsKillProcess, NsGetTimestamp, NsConfirmLinkName and NsExitProcess use the
// host values that the last other export recorded.
NSIS_EXPORT void NsKillProcess(HWND hwndParent, int string_size, WCHAR* variables,
                               nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsKillProcess", [&] {
        if (!HostRecorded()) {
            return;  // nothing to pop from or push to
        }
        const std::wstring name = PopText().toStdWString();
        const std::wstring folder = PopText().toStdWString();
        nsis::pushint(PULIB::KillProcessByName(name, folder) ? 0 : -1);
    });
}

NSIS_EXPORT void NsGetTimestamp(HWND hwndParent, int string_size, WCHAR* variables,
                                nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsGetTimestamp", [&] {
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
        const int64_t ticks =
            std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        nsis::pushstring(std::to_wstring(ticks / 10000000).c_str());
    });
}

NSIS_EXPORT void NsConfirmLinkName(HWND hwndParent, int string_size, WCHAR* variables,
                                   nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsConfirmLinkName", [&] {
        if (!HostRecorded()) {
            return;
        }
        const QString name = PopText();
        const int32_t index = CLauncherApp::instance().findLinkIndex(name.toStdWString());
        // One pass, so a "%2" inside the name stays as it is; 64 bits, so the
        // number after 2147483647 is still right.
        QString result =
            index >= 0 ? QStringLiteral("%1 (%2)").arg(name, QString::number(int64_t{index} + 1))
                       : name;
        result.truncate(static_cast<int>(kMaxLinkNameUnits));
        PushText(result);
    });
}

NSIS_EXPORT void NsExitProcess(HWND hwndParent, int string_size, WCHAR* variables,
                               nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    ExitProcess(0);
}

NSIS_EXPORT void NsStopLauncher(HWND hwndParent, int string_size, WCHAR* variables,
                                nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsStopLauncher", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        CLauncherApp::instance().stop();
        nsis::pushint(0);
    });
}

NSIS_EXPORT void NsNotifyInstallFinish(HWND hwndParent, int string_size, WCHAR* variables,
                                       nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsNotifyInstallFinish", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        CLauncherApp& app = CLauncherApp::instance();
        if (IBaseWindow* window = app.window()) {
            window->notifyInstallFinish();
        }
        app.stop();
        nsis::pushint(0);
    });
}

NSIS_EXPORT void NsNotifyBoardcast(HWND hwndParent, int string_size, WCHAR* variables,
                                   nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    StayLoaded(extra);
    Guarded("NsNotifyBoardcast", [&] {
        nsis::recordhost(string_size, variables, stacktop, extra);
        SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                            reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 1000,
                            nullptr);
        nsis::pushint(0);
    });
}
