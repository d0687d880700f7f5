// The installer application behind the NSIS exports.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Options.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

class IBaseWindow;
class QApplication;
class QTranslator;
struct HINSTANCE__;  // HMODULE is HINSTANCE__* (declared by the Windows header)

namespace PULIB {
class CThreadPool;
}

// The process-wide application object: it owns the QApplication, the current
// window, the translator, the options record, the application's worker pool
// (two workers, running from construction on) and the map of script
// callbacks. It runs the start-up (init), shows a window and runs the event
// loop until the process ends (showWindow), shuts down (stop) and calls the
// installer script back (fireNsisEvent).
//
// Threads: the installer's thread is the GUI thread; init, showWindow, the
// window services and the stops that the program issues itself run there. The
// script may call exports, and with them stop, getText, fireNsisEvent and the
// window's getters, from a worker of the application pool while it runs
// "nsisUninstallEvent"; the callback map, the pool pointer and the translator
// are locked for that. The options record itself is written on the GUI thread
// during the start-up and only read afterwards.
//
// Built on first use (DllMain at load) and destroyed at process exit; the
// QApplication and the window live until the process ends, or until the
// installer unloads the plug-in (unload).
class CLauncherApp {
public:
    // showWindow's kinds.
    static constexpr int kInstallWindow = 0;
    static constexpr int kUninstallWindow = 1;

    static CLauncherApp& instance();

    CLauncherApp(const CLauncherApp&) = delete;
    CLauncherApp& operator=(const CLauncherApp&) = delete;

    // The plug-in's own module; set by DllMain at load.
    void setModule(HINSTANCE__* module);
    HINSTANCE__* module() const;

    // The start-up: Qt application, environment, embedded resource, init
    // file, log, language and translator, data managers, per-user folders and
    // options. False when the embedded resource is missing or cannot be
    // registered, the init file cannot be read, or the translation cannot be
    // loaded; what was set up before stays. `argv` (one argument and a null
    // entry) must live as long as the process.
    [[nodiscard]] bool init(char** argv, const tagInitParams& params);

    // Shows the install (kind 0) or uninstall (kind 1) window and runs the
    // event loop; the process then ends with the loop's result. Returns -1
    // when another instance runs (the application is then stopped), and,
    // showing nothing, when no start-up has succeeded (NsInit never ran or
    // failed).
    int showWindow(int kind);

    // The shut-down: tracking off and the single-instance mutex released
    // (except for the silent update), the pool stopped after its queued tasks,
    // the translator gone, every log tree closed, then "nsisExitEvent". May
    // run any number of times, each time firing "nsisExitEvent". Called on a
    // worker of the application pool it joins the other worker and leaves
    // its own thread to end after its task.
    void stop();

    // The installer is about to unload the plug-in (NSPIM_UNLOAD: the script
    // is over). Runs the shut-down of stop without calling the script back,
    // so that no thread of the plug-in is left to run in unloaded code; a
    // later stop calls nothing back either. On the GUI thread it also
    // destroys the window and the QApplication that the start-up made (with
    // them what Qt runs for them, such as a platform's event reader) and
    // takes back the resource collection, which lives in the library.
    void unload();

    // The options record (created when there is none).
    std::shared_ptr<tagOptions> getOptions();

    // The translation of `key` in the context "Global"; the key itself when
    // there is no translator or no (or an empty) translation.
    QString getText(const QString& key) const;
    // Makes `translator` the one that getText reads (null: none), and the
    // application's layout direction the one of its language, as the
    // start-up does after loading a translation, without installing it into
    // the Qt application; the previous one is deleted.
    void setTranslatorForTesting(std::unique_ptr<QTranslator> translator);

    // Registers the script function `address` (from GetFunctionAddress) under
    // the event name; a second registration of a name replaces the first.
    void registerEvent(const QString& name, int32_t address);
    // Runs the script function registered under the name and waits for it;
    // a name without a function does nothing. False when the function
    // failed: ExecuteCodeSegment returned the runtime's error value
    // 0x7FFFFFFF (the function ran Abort or Quit, or could not run), or the
    // function raised the script's error flag (exec_flags->exec_error, as a
    // failed copy does), which is cleared just before the call. Afterwards
    // the flag is set when it was set before the call or the function set
    // it. Callers that have no use for the outcome (the exit event) may drop
    // it.
    bool fireNsisEvent(const QString& name);

    // The current window; null before showWindow.
    IBaseWindow* window() const;
    // The application pool; empty after stop. Callers that queue work copy it
    // and cope with an empty pointer.
    std::shared_ptr<PULIB::CThreadPool> threadPool() const;

    // --- start-up services ---------------------------------------------------

    // Sets the application font: the families that cover the translations'
    // scripts on each system, in the order they are tried, antialiased.
    static void initFont();

    // Plants the log file tree "file-tree" (level "info", files "nsis_log-
    // <yymmdd>.txt" in <home>/TQR/<channel>/log) and sets rootDir and dataDir.
    void initLog();
    // Chooses the UI language: the registry value "lang" of the channel when
    // its translation exists, else the system language when the language list
    // offers it (or, with an empty list, when its translation exists), else
    // the init file's "local".
    void initLanguage();
    // The download hosts of the region and the dynamic policy base URL.
    void initPolicyConfig();
    // Asks the country service for the user's country (two attempts of at
    // most 3 s) and stores it, upper-case, in the init file manager.
    void initCountryCode();
    // Takes the named mutex. False when another process holds it: that
    // instance's window (found by class and `title`) is asked to come to the
    // front, and this application is stopped.
    [[nodiscard]] bool checkSingleInstance(const QString& mutexName, const QString& title);
    // Sends the progress value to the caller's window (NsInit's hwnd) as
    // COPYDATA_PROGRESS, waiting at most 200 ms; nothing without a window.
    void notifyUpdateProgress(int32_t value);
    // The highest shortcut number of `name` on the common desktop: "Game.lnk"
    // counts 0, "Game (3).lnk" 3; -1 when no shortcut of that name exists.
    [[nodiscard]] int32_t findLinkIndex(const std::wstring& name);
    // The common desktop folder; empty when the system does not name one.
    [[nodiscard]] static QString commonDesktopFolder();

private:
    CLauncherApp();
    ~CLauncherApp();

    // Shows the new window centred on the primary screen; for the silent
    // update, hides it and makes it unattended (its boxes do not wait).
    void placeWindow(IBaseWindow* window, int32_t type);
    // Configures the gid and game environment managers from the start-up
    // values.
    void initDataManagers(const tagInitParams& params);
    // Gives up this process's ownership of the single-instance mutex; its
    // handle stays open until the process ends.
    static void releaseInstanceMutex(const QString& mutexName);
    // The channel's "lang" registry value (HKCU, 64-bit view); empty when
    // there is none.
    static QString registryLanguage();
    // Ends the process at once with the exit code.
    [[noreturn]] static void exitProcess(int code);

    std::atomic<QApplication*> app_{nullptr};
    // Whether the start-up made app_ (a host's own application is the host's).
    std::atomic<bool> ownsApp_{false};
    // The registered resource collection, inside the library.
    std::atomic<const void*> resourceData_{nullptr};
    std::atomic<HINSTANCE__*> module_{nullptr};
    std::atomic<IBaseWindow*> window_{nullptr};
    // Set once a start-up has succeeded.
    std::atomic<bool> initialised_{false};
    mutable PULIB::Mutex mutex_;
    QTranslator* translator_ GUARDED_BY(mutex_) = nullptr;
    std::shared_ptr<tagOptions> options_ GUARDED_BY(mutex_);
    std::shared_ptr<PULIB::CThreadPool> threadPool_ GUARDED_BY(mutex_);
    std::map<QString, int32_t> events_ GUARDED_BY(mutex_);
};
