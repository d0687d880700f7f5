// The work behind the install window: the run's mode, the install folder and
// its checks, the install itself (by the script or by a downloaded launcher
// package), the progress pacing and the finishing steps.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "downloader/DownloaderTypes.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

class IBaseWindow;
class QTimer;

namespace DOWNLOADER {
class Downloader;
}

// The logic of the install window: everything that is not drawing. The window
// creates one service, passing itself, and never deletes it. The service
// reports to the window only by posting the window events (WindowEvents.h);
// it never touches a widget.
//
// Construction decides the mode (InstallMode) from the installed copy that the
// registry names, and the default install folder. Then:
//   - selectInstallPath, isLauncherRunning and checkDiskSpaceIsEnough serve
//     the main page;
//   - download (online run type 2) queues the download task: the package list,
//     then the newest launcher package, each with up to five attempts; it ends
//     by posting CStartInstallEvent;
//   - install starts the progress timer (1 % per 500 ms until something
//     reports more) and runs the install: the script's "nsisInstallEvent"
//     on the GUI thread, or, for the online run, the package-run task that
//     runs the downloaded package silently and waits for it;
//   - the install step ends at 100 % (script-driven runs) or when the package
//     has exited with 0 (online run, whose timer creeps no further than 99);
//     then, with "Launcher.exe" in the install folder and the configuration
//     file and gid.dat written (completeInstall), the timer posts
//     CShowInstallFinishPageEvent, and the window's finish task calls
//     setAutoRun and startLauncher on a worker. A script install function
//     that failed (at once, when it returns), a package that cannot run or
//     exits otherwise, an install step that leaves no launcher, or a data
//     file that cannot be written posts the install-failed box instead, and
//     nothing more is finished;
//   - cleanup (the window closes) cancels a running download, stops the timer
//     and removes the package files that this run downloaded.
//
// Threads: the GUI thread for construction, the page operations, install, the
// timer and cleanup; a worker of the application's pool for the download
// task, the package-run task and the finishing steps; the downloader's own
// threads for its progress and log callbacks. The install path, the package
// path and the current downloader are locked; the progress, the cancel flag
// and the speed sample are atomic.
class CInstallService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(CInstallService)

public:
    enum InstallMode {
        Fresh = 0,         // no installed copy
        Upgrade = 1,       // an older installed copy
        SilentUpdate = 2,  // an installed copy, and the run type is 1
        Recover = 3,       // the installed copy is not older than this one
    };

    using FinishCallback = std::function<void(DOWNLOADER::Result)>;
    using ProgressCallback = std::function<void(int64_t total, int64_t downloaded)>;

    // The free space an install needs, strictly exceeded: 300 MiB.
    static constexpr uint64_t kRequiredDiskSpace = 314572800;
    // The longest install path, in UTF-16 units.
    static constexpr int kMaxInstallPathLength = 180;
    // The largest package list taken, in bytes.
    static constexpr int64_t kMaxPackageListBytes = 4 * 1024 * 1024;

    // `window` receives every event and parents the progress timer; it must
    // outlive the service. Reads the installed copy, then sends the
    // page-shown event.
    explicit CInstallService(IBaseWindow* window);
    ~CInstallService() override;

    // --- main page (GUI thread) ---------------------------------------------

    // The install folder after a choice: with `showDialog` the folder dialog
    // chooses (`path` is ignored), else `path` as typed. The product's folder
    // name is appended unless the chosen folder already carries it:
    //   "D:/Games" => "D:/Games/<app_name>"
    //   "D:/Games/<app_name>" => unchanged
    // The folder is kept clean: "/" separators, no final separator, "." and
    // ".." resolved. Nothing chosen keeps (and returns) the previous folder;
    // so do, each posting a notice box, a drive that does not exist, a path
    // that is not absolute or holds a double quote, one that names a file,
    // and a result longer than 180 characters.
    QString selectInstallPath(const QString& path, bool showDialog);
    // Whether the install folder can be installed into at all: there is one
    // (a machine that names no Program Files folder and no system drive has
    // no default), it is absolute and no root, holds no double quote and
    // names no file.
    [[nodiscard]] bool isInstallPathUsable() const;
    // Creates the install folder when missing and makes sure a file can be
    // written into it. False, logged, when it cannot be created or written.
    [[nodiscard]] bool prepareInstallFolder();
    // Whether the installed launcher ("TQR.exe" in the folder of its version)
    // runs in another process.
    [[nodiscard]] bool isLauncherRunning();
    // Whether the install folder's volume has more than 300 MiB free.
    [[nodiscard]] bool checkDiskSpaceIsEnough();

    // --- the install ----------------------------------------------------------

    // Starts (or restarts) the progress timer from 0 and runs the install: the
    // package-run task for the online run, else the script's
    // "nsisInstallEvent", which returns when the script function has; a
    // function that failed (CLauncherApp::fireNsisEvent) fails the install
    // at once.
    void install();
    // Queues the download task on the application's pool.
    void download();
    // Ends a finished install step: "Launcher.exe" must be a file in the
    // install folder, then the configuration file and "gid.dat" are written
    // (and after them the "gid" registry value). False when any of it
    // fails: the install has failed, the timer stops and the install-failed
    // box offers to retry; the finish page must not show.
    [[nodiscard]] bool completeInstall();
    // The window closes: cancels the download for good, stops and deletes the
    // timer, and removes the package that this run downloaded, its partial
    // file and resume index.
    void cleanup();

    // --- finishing steps -------------------------------------------------------
    // The files are written by completeInstall on the GUI thread, before the
    // finish page; the autorun value and the launcher's start are the finish
    // task's, on a worker.

    // Writes (enable) or deletes the autorun value "TQR_<channel>" under
    // HKCU's Run key: "<install path>\Launcher.exe" in double quotes, then
    // " --autorun".
    void setAutoRun(bool enable);
    // "gid.dat" in the install folder when any of gid, game id and sub
    // channel is set, then the "gid" registry value when the script gave a
    // gid. False, logged with the path and what stands in the way, when
    // gid.dat could not be written; the value is then not written.
    [[nodiscard]] bool createGidFile();
    // "<game id>_conf.dat" in the install folder (not for a game id <= 0,
    // which is no failure). False, logged with the path and what stands in
    // the way, when it could not be written.
    [[nodiscard]] bool createGameConfigFile();
    // Starts "Launcher.exe" from the install folder and waits until it ends;
    // a failed start is logged and reported with its code.
    void startLauncher();

    // --- analytics ----------------------------------------------------------
    // Each hands one event to the tracking manager, which reports it on the
    // pool: the installer's event in a fresh install, the updater's (with
    // the mode as update source) otherwise; the cancel is always the
    // installer's. The open event carries the start's code and message.

    void sendShowPageEvent();
    void sendStartEvent();
    void sendCancelEvent();
    void sendFinishEvent();
    void sendOpenEvent(int code, const std::string& message);

    // --- package list and package download (the download task's worker) ----

    // GETs the package list from the package-list API (one attempt, 5 s) and
    // writes it to `path`. True only for status 200, an answer of at most
    // kMaxPackageListBytes and a complete write.
    [[nodiscard]] static bool DownloadLauncherBackdoorVersionFile(const QString& url,
                                                                  const QString& path);
    // Downloads `url` into `path` with up to five attempts: the package
    // (`isPackage`) resumably in one slice and checked against the list's MD5,
    // the package list in one direct transfer of at most
    // kMaxPackageListBytes. A failed transfer or file
    // information moves the next attempt to the next download origin. True
    // when the download succeeded or was cancelled (cleanup); false when the
    // network is down, every attempt failed, or the file could not be
    // written (the downloader's create, write, move or empty-file failure: a
    // full disk, a folder that takes no file), which ends the attempts at
    // once and sets `*writeFailed` when given.
    [[nodiscard]] bool DownloadLauncherFile(const QString& url, const QString& path,
                                            const FinishCallback& onFinish,
                                            const ProgressCallback& onProgress, bool isPackage,
                                            bool* writeFailed = nullptr);
    // Stops and replaces the current downloader with a new one for `url` and
    // starts it; the future yields the transfer's result. After cleanup the
    // new downloader is not started and the result is CANCELED.
    std::shared_future<DOWNLOADER::Result> startDownloader(const std::string& url,
                                                           const std::string& path,
                                                           const FinishCallback& onFinish,
                                                           const ProgressCallback& onProgress,
                                                           bool isPackage);
    // The downloader's verbose (Verbose) and error (Error) log lines.
    void DownloadLogOutput(const std::string& line, bool isError);
    // The package's progress: posts percent and mean speed at most once a
    // second; bytes that a resumed download found on disk are no speed.
    void onDownloadProgress(int64_t total, int64_t downloaded);
    // Fetches the package list, downloads the newest package (or takes the
    // one an earlier run left, preparePackagePath) and posts
    // CStartInstallEvent. Failures, a list without a usable package among
    // them, post the download-failed box (DISK_SPACE_NOT_ENOUGH when the
    // list or the package could not be written, whose Retry resumes the
    // package once space is free); a folder or link at the package's path
    // posts the path notice that names it.
    void downloadTask();
    // Runs the downloaded package silently and waits for it, then lets the
    // timer finish; a package that cannot be started or exits with another
    // code than 0 posts the install-failed box. `windowHandle` is the window's
    // HWND as a number, for the package's progress messages.
    void packageRunTask(uint64_t windowHandle);

    // Runs a task of the application's pool: an exception that escapes it is
    // logged with the task's name, never passed on.
    static void runTask(const char* name, const std::function<void()>& task);
    // Queues `task` on the application's pool, run by runTask. False, and
    // logged, when the pool is gone or stops meanwhile.
    [[nodiscard]] static bool queueTask(const char* name, std::function<void()> task);

    // --- what the window reads ----------------------------------------------

    // The install folder as chosen (not native).
    QString installPath() const;
    int installMode() const { return installMode_; }
    // The install progress in percent, 0..100, raised by the window.
    std::atomic<int>& progress() { return progress_; }
    // The downloaded package's full path; empty until the package URL is known.
    QString packagePath() const;

public slots:
    // A progress tick: 1 % more, or, at 100 %, the finish page.
    void onInstallTimeout();

private:
    // "<Program Files>/<app_name>", or "<system drive>/<app_name>" when the
    // system names no Program Files folder ("C:/<app_name>"); empty (logged)
    // when it names no system drive either: never a folder at a root.
    static QString defaultInstallPath();
    // Reads the installed copy's registry values and chooses the mode. An
    // "InstallLocation" that is no absolute folder (or a root, or holds a
    // double quote) counts as no installed copy.
    void checkInstalledLauncher();
    // Posts the notice box of a refused install folder; a `path` is named on
    // a line of its own below the text.
    void postPathNotice(const char* contentKey, const QString& path = QString());
    // The installed copy's string value of the install key; empty when it
    // cannot be read. `found` tells whether the read succeeded.
    static QString readInstallKeyString(const QString& valueName, bool* found = nullptr);
    // The installed copy's VersionCode; 0 when missing or not a REG_DWORD.
    static uint32_t readInstallKeyVersionCode();
    // Writes the script's gid as the channel's "gid" registry value.
    static void writeGidRegistryValue(const QString& gid);
    // Runs `file` in `folder` and waits for it. False when it did not start:
    // `code` then holds the shell's error code; else `exitCode` holds the
    // program's.
    static bool runAndWait(const QString& file, const QString& parameters, const QString& folder,
                           int64_t& code, uint32_t& exitCode);
    // The install failed (`code` is logged): the timer ticks no more, and the
    // install-failed box offers to retry.
    void failInstall(int64_t code);
    // Where the package named `fileName` is saved: in the install folder,
    // unless that is the name of the launcher or of a file that the
    // finishing steps write (empty).
    QString packagePathFor(const QString& fileName) const;
    // Readies the package's path for the download. Nothing there: true. A
    // regular file there is a package that an earlier run left: taken as
    // the package (`leftoverTaken`, no download) when its MD5 is `md5`,
    // else removed. A folder, a link or any other entry, or a leftover that
    // cannot be removed, is never touched: false (logged with the path).
    [[nodiscard]] bool preparePackagePath(const QString& path, const std::string& md5,
                                          bool& leftoverTaken);
    // Posts the download-failed box (REINSTALL / RETRY) with `contentKey`:
    // the network's DOWNLOAD_FAILED_TIPS, or DISK_SPACE_NOT_ENOUGH for a
    // list or package that could not be written.
    void postDownloadFailed(const char* contentKey = "DOWNLOAD_FAILED_TIPS");
    // Posts an event to the window.
    void post(class QEvent* event);
    void setPackagePath(const QString& path);

    IBaseWindow* const window_;
    mutable PULIB::Mutex pathMutex_;
    QString installPath_ GUARDED_BY(pathMutex_);
    int installMode_ = Fresh;
    QTimer* timer_ = nullptr;  // GUI thread only
    std::atomic<int> progress_{0};
    PULIB::Mutex downloaderMutex_;
    std::shared_ptr<DOWNLOADER::Downloader> downloader_ GUARDED_BY(downloaderMutex_);
    std::atomic<bool> cancelled_{false};
    // Set by a failed install; the next tick stops the timer instead.
    std::atomic<bool> installHalted_{false};
    // Set when the package has exited with 0: the online install step ended.
    std::atomic<bool> packageEnded_{false};
    std::atomic<int64_t> speedSampleTime_{0};
    std::atomic<int64_t> speedSampleBytes_{-1};
    QString packagePath_ GUARDED_BY(pathMutex_);
};
