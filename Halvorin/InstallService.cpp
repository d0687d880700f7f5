#include "InstallService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "BaseWindow.h"
#include "InstallPlatform.h"
#include "LauncherApp.h"
#include "NativeWindow.h"
#include "WindowEvents.h"
#include "datamgr/GameEnvConfigMgr.h"
#include "datamgr/GidMgr.h"
#include "datamgr/LauncherInitMgr.h"
#include "downloader/Downloader.h"
#include "filelog/Timber.h"
#include "pulib/FileUtil.h"
#include "pulib/ProcessUtil.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"
#include "pulib/ThreadPool.h"
#include "trackmgr/TrackEvents.h"
#include "trackmgr/TrackMgr.h"

namespace {

constexpr int kTickMilliseconds = 500;
constexpr int kFullProgress = 100;
// The codes logged for a failed install: the shell's "file not found" for an
// install that left no launcher, which starting it would give;
// ERROR_WRITE_FAULT for a data file that could not be written; the
// installer runtime's error value for a failed install function.
constexpr int64_t kNoLauncherCode = 2;
constexpr int64_t kWriteFailedCode = 29;
constexpr int64_t kScriptFailedCode = 0x7FFFFFFF;

const char kInstallEvent[] = "nsisInstallEvent";
const char kLauncherProgram[] = "Launcher.exe";
const char kRunningLauncherProgram[] = "TQR.exe";
const char kGidFileName[] = "gid.dat";
const char kInstallSource[] = "revudovide_normal_install";

QString Text(const char* key) { return CLauncherApp::instance().getText(QString::fromLatin1(key)); }

QString AppName() { return QString::fromStdString(CLauncherInitMgr::getInstance().app_name); }

bool IsOnlineRun() {
    return CLauncherApp::instance().getOptions()->type ==
           static_cast<int32_t>(OptionsType::Downloader);
}

// The package type of the analytics events: 2 for the online run, else 1.
int32_t PackageType(const tagOptions& options) {
    return options.type == static_cast<int32_t>(OptionsType::Downloader) ? 2 : 1;
}

// The installer's analytics event of one step.
template <class InstallerEvent>
std::shared_ptr<PRX_TRACK_DELEGATE::INAction> InstallerTrackEvent() {
    const auto options = CLauncherApp::instance().getOptions();
    return std::make_shared<InstallerEvent>(options->versionCode, PackageType(*options),
                                            options->version.toStdString(), kInstallSource);
}

// The analytics event of one step: the installer's in a fresh install, else
// the updater's, which names the mode as its update source.
template <class InstallerEvent, class UpdaterEvent>
std::shared_ptr<PRX_TRACK_DELEGATE::INAction> FlowTrackEvent(int mode) {
    if (mode == CInstallService::Fresh) {
        return InstallerTrackEvent<InstallerEvent>();
    }
    const auto options = CLauncherApp::instance().getOptions();
    return std::make_shared<UpdaterEvent>(options->versionCode, mode, PackageType(*options),
                                          options->version.toStdString());
}

// A folder path as the service keeps it: "/" separators, "." and ".."
// resolved, no final separator: "C:\\Games\\" => "C:/Games".
QString CleanFolder(const QString& path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Whether a clean path can be an install folder: absolute, not a root, no
// double quote (the package's command line quotes the folder), and nothing
// but a folder where it exists.
bool IsUsableFolder(const QString& path) {
    if (path.isEmpty() || !IsAbsoluteInstallPath(path) || QDir(path).isRoot() ||
        path.contains(QLatin1Char('"'))) {
        return false;
    }
    const QFileInfo info(path);
    return !info.exists() || info.isDir();
}

// Logs that the data file at `path` could not be written, with what stands
// in the way: the write goes to "<path>.tmp", which then replaces the file.
void LogWriteFailure(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo temporary(path + QStringLiteral(".tmp"));
    const char* reason = "the file or its temporary file cannot be written";
    if (!target.dir().exists()) {
        reason = "its folder does not exist";
    } else if (target.isDir() && !target.isSymLink()) {
        reason = "a folder stands at that path";
    } else if (temporary.isDir() && !temporary.isSymLink()) {
        reason = "a folder stands at its temporary file's path";
    }
    TIMBER_LOG(timber::Error, "write %s failed: %s", path.toUtf8().constData(), reason);
}

// The file's folder removes it, as the file may be a leftover of any kind.
void RemoveFileIfExists(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) {
        info.dir().remove(info.fileName());
    }
}

}  // namespace

CInstallService::CInstallService(IBaseWindow* window) : window_(window) {
    const QString folder = defaultInstallPath();
    {
        PULIB::MutexLock lock(pathMutex_);
        installPath_ = folder;
    }
    checkInstalledLauncher();
    sendShowPageEvent();
}

QString CInstallService::defaultInstallPath() {
    // "<program files>/<app_name>": the system's Program Files folder, else
    // the system drive's folder ("C:" => "C:/<app_name>"), as the
    // program-files lookup names them. A value that names no absolute
    // folder there (relative, a file) leaves the system drive's folder.
    const QString appName = AppName();
    QString folder;
    const QString programFiles = QString::fromStdWString(PULIB::GetProgramFiles64Dir());
    if (!programFiles.isEmpty()) {
        folder = CleanFolder(programFiles + QStringLiteral("/") + appName);
    }
    const QString systemDrive = qEnvironmentVariable("SystemDrive");
    if (!IsUsableFolder(folder) && !systemDrive.isEmpty() && QFileInfo(systemDrive).isDir()) {
        folder = CleanFolder(systemDrive + QStringLiteral("/") + appName);
    }
    if (!IsUsableFolder(folder)) {
        // Never a folder at a root ("\<app_name>" on the current drive): the
        // user chooses one.
        TIMBER_LOG(timber::Error,
                   "no default install folder: no Program Files folder and no system drive");
        return QString();
    }
    return folder;
}

// The service is never deleted while the process runs: the timer belongs to
// the window, and a running download is stopped by cleanup.
CInstallService::~CInstallService() = default;

void CInstallService::checkInstalledLauncher() {
    bool found = false;
    const QString location = readInstallKeyString(QStringLiteral("InstallLocation"), &found);
    if (!found || location.isEmpty() || !QFileInfo::exists(location)) {
        return;
    }
    const QString folder = CleanFolder(location);
    if (!IsUsableFolder(folder) || !QFileInfo(folder).isDir()) {
        // A relative path would name a folder of the working folder, a file
        // or a quote would break the install: no installed copy to update.
        TIMBER_LOG(timber::Error, "InstallLocation %s is no absolute folder; ignored",
                   location.toUtf8().constData());
        return;
    }
    {
        PULIB::MutexLock lock(pathMutex_);
        installPath_ = folder;
    }
    const auto options = CLauncherApp::instance().getOptions();
    if (IsSilentUpdate(options->type)) {
        installMode_ = SilentUpdate;
        return;
    }
    const QString displayVersion = readInstallKeyString(QStringLiteral("DisplayVersion"));
    const uint32_t versionCode = readInstallKeyVersionCode();
    // Every later analytics event names the installed copy's version.
    CTrackMgr::getInstance().setInstalledVersion(displayVersion.toStdString(),
                                                 static_cast<int64_t>(versionCode));
    // An installed copy without a version code is always upgraded.
    installMode_ = versionCode != 0 && static_cast<int64_t>(versionCode) >= options->versionCode
                       ? Recover
                       : Upgrade;
}

QString CInstallService::selectInstallPath(const QString& path, bool showDialog) {
    TIMBER_LOG(timber::Info, "selectInstallPath: %s", path.toUtf8().constData());
    const QString current = installPath();
    QString chosen = path;
    if (showDialog) {
        chosen = QFileDialog::getExistingDirectory(window_->getCentralWidget(),
                                                   Text("SELECT_INSTALL_PATH"), current,
                                                   QFileDialog::ShowDirsOnly);
    }
    if (chosen.isEmpty()) {
        return current;
    }
    chosen = CleanFolder(chosen);
    const QString drive = InstallDriveOf(chosen);
    if (drive.isEmpty() || !QFileInfo::exists(drive) || !IsUsableFolder(chosen)) {
        postPathNotice("DISK_SPACE_NOT_EXIST");
        return current;
    }
    const QString appName = AppName();
    if (QDir(chosen).dirName() != appName) {
        chosen = QDir(chosen).filePath(appName);
    }
    if (chosen.size() > kMaxInstallPathLength) {
        postPathNotice("GAME_INSTALL_PATH_TOO_LONG");
        return current;
    }
    if (!IsUsableFolder(chosen)) {
        postPathNotice("DISK_SPACE_NOT_EXIST");  // a file of the product's name
        return current;
    }
    PULIB::MutexLock lock(pathMutex_);
    installPath_ = chosen;
    return chosen;
}

void CInstallService::postPathNotice(const char* contentKey, const QString& path) {
    QString content = Text(contentKey);
    if (!path.isEmpty()) {
        // Plain text: a line break, never markup, before the path.
        content += QLatin1Char('\n') + QDir::toNativeSeparators(path);
    }
    post(new CShowMsgBoxEvent(Text("INSTALL_MSGBOX_HINT"), content, QString(),
                              Text("INSTALL_MSGBOX_CONFIRM"), false, false));
}

bool CInstallService::isInstallPathUsable() const { return IsUsableFolder(installPath()); }

bool CInstallService::prepareInstallFolder() {
    const QString folder = installPath();
    const QByteArray shown = QDir::toNativeSeparators(folder).toUtf8();
    if (!QDir().mkpath(folder)) {
        TIMBER_LOG(timber::Error, "the install folder cannot be created: %s", shown.constData());
        return false;
    }
    // What the install writes next: a file of its own, removed again.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".install-check-XXXXXX")));
    if (!probe.open()) {
        TIMBER_LOG(timber::Error, "the install folder cannot be written: %s (%s)",
                   shown.constData(), probe.errorString().toUtf8().constData());
        return false;
    }
    return true;
}

bool CInstallService::isLauncherRunning() {
    const QString path = installPath();
    if (path.isEmpty()) {
        return false;
    }
    const QString version = readInstallKeyString(QStringLiteral("LauncherVersion"));
    if (version.isEmpty()) {
        return false;
    }
    const QString folder = QDir(path).filePath(version);
    const QString program = QDir(folder).filePath(QString::fromLatin1(kRunningLauncherProgram));
    if (!QFileInfo::exists(program)) {
        return false;
    }
    return PULIB::IsProcessRunning(QString::fromLatin1(kRunningLauncherProgram).toStdWString(),
                                   QDir::toNativeSeparators(folder).toStdWString());
}

bool CInstallService::checkDiskSpaceIsEnough() {
    const QString path = installPath();
    if (path.isEmpty()) {
        TIMBER_LOG(timber::Error, "install path is empty.");
        return false;
    }
    uint64_t available = 0;
    if (PULIB::GetAvailableDiskSpace(path.toStdWString(), available)) {
        if (available > kRequiredDiskSpace) {
            return true;
        }
        TIMBER_LOG(timber::Error, "disk space is not enough. need: %lld, available: %lld",
                   static_cast<long long>(kRequiredDiskSpace), static_cast<long long>(available));
        return false;
    }
    TIMBER_LOG(timber::Error, "get disk free space failed.");
    const QStorageInfo storage(InstallDriveOf(QFileInfo(path).absoluteFilePath()));
    return storage.isValid() && storage.isReady() &&
           static_cast<uint64_t>(storage.bytesAvailable()) > kRequiredDiskSpace;
}

void CInstallService::install() {
    if (timer_ == nullptr) {
        timer_ = new QTimer(window_);
        connect(timer_, &QTimer::timeout, this, &CInstallService::onInstallTimeout,
                Qt::UniqueConnection);
    }
    installHalted_ = false;
    packageEnded_ = false;
    timer_->start(kTickMilliseconds);
    progress_ = 0;

    if (IsOnlineRun()) {
        // The package reports its progress to this window; its handle is
        // taken here, on the GUI thread.
        const auto windowHandle =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(NativeWindowHandle(window_)));
        if (!queueTask("package run", [this, windowHandle] { packageRunTask(windowHandle); })) {
            failInstall(0);
        }
        return;
    }
    // Runs the script's install function here, on the GUI thread; without
    // one only the timer moves the bar. A function that failed has failed
    // the install now, whatever it reported or left in the folder: the box
    // comes at once, and nothing is finished.
    if (!CLauncherApp::instance().fireNsisEvent(QString::fromLatin1(kInstallEvent))) {
        failInstall(kScriptFailedCode);
    }
}

void CInstallService::onInstallTimeout() {
    if (installHalted_) {
        if (timer_ != nullptr) {
            timer_->stop();
        }
        return;
    }
    // The online install step ends only with the package's run: the timer
    // alone never gets it there.
    const bool online = IsOnlineRun();
    if (online ? packageEnded_.load() : progress_ >= kFullProgress) {
        if (timer_ != nullptr) {
            timer_->stop();
        }
        if (completeInstall()) {
            sendFinishEvent();
            post(new CShowInstallFinishPageEvent());
        }
        return;
    }
    // One more percent up to the ceiling, never below what another thread
    // stored meanwhile (the end of the package run stores 100).
    const int ceiling = online ? kFullProgress - 1 : kFullProgress;
    int current = progress_.load();
    while (current < ceiling && !progress_.compare_exchange_weak(current, current + 1)) {
    }
    auto* event = new CUpdateInstallProgressEvent();
    event->value = progress_.load();
    post(event);
}

bool CInstallService::completeInstall() {
    const QString launcher = QDir(installPath()).filePath(QString::fromLatin1(kLauncherProgram));
    if (!QFileInfo(launcher).isFile()) {
        TIMBER_LOG(timber::Error, "the install left no launcher: %s",
                   QDir::toNativeSeparators(launcher).toUtf8().constData());
        failInstall(kNoLauncherCode);
        return false;
    }
    // The files before the gid registry value: a failed write leaves no
    // value behind.
    if (!createGameConfigFile() || !createGidFile()) {
        failInstall(kWriteFailedCode);
        return false;
    }
    return true;
}

void CInstallService::failInstall(int64_t code) {
    // The timer belongs to the GUI thread: its next tick stops it.
    installHalted_ = true;
    TIMBER_LOG(timber::Info, "run install process failed.code : %ld", static_cast<long>(code));
    post(new CShowMsgBoxEvent(Text("INSTALL_MSGBOX_HINT"), Text("INSTALL_FAILED_TIPS"),
                              Text("EXIT_INSTALL"), Text("RETRY"), false, true));
}

void CInstallService::cleanup() {
    cancelled_.exchange(true);
    std::shared_ptr<DOWNLOADER::Downloader> downloader;
    {
        PULIB::MutexLock lock(downloaderMutex_);
        downloader = std::move(downloader_);
    }
    if (downloader) {
        downloader->stop();
        // Released here, on the GUI thread: the transfer's threads have ended
        // when this returns, so nothing writes the files removed below.
        downloader.reset();
    }
    if (timer_ != nullptr) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    const QString package = packagePath();
    if (!package.isEmpty()) {
        RemoveFileIfExists(package);
        RemoveFileIfExists(package + QStringLiteral(".tmp"));
        // The partial file's resume index goes with it.
        RemoveFileIfExists(package + QStringLiteral(".efdindex"));
    }
}

bool CInstallService::createGidFile() {
    const auto options = CLauncherApp::instance().getOptions();
    if (!options->gid.isEmpty() || !options->gameId.isEmpty() ||
        !options->subChannelName.isEmpty()) {
        const QString file = QDir::toNativeSeparators(
            QDir(installPath()).filePath(QString::fromLatin1(kGidFileName)));
        if (!PULIB::CSingleSingleton<CGidMgr>::getInstance().writeFile(file.toStdWString())) {
            LogWriteFailure(file);
            return false;
        }
    }
    if (!options->gid.isEmpty()) {
        writeGidRegistryValue(options->gid);
    }
    return true;
}

bool CInstallService::createGameConfigFile() {
    auto& config = PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance();
    const QString file =
        QDir(installPath()).filePath(QString::fromStdWString(config.configFileName()));
    const QString nativeFile = QDir::toNativeSeparators(file);
    TIMBER_LOG(timber::Info, "write game config file: %s", nativeFile.toUtf8().constData());
    if (config.gameId_ <= 0) {
        // No game: no configuration file (logged by the manager).
        static_cast<void>(config.writeFile(nativeFile.toStdWString()));
        return true;
    }
    if (!config.writeFile(nativeFile.toStdWString())) {
        LogWriteFailure(nativeFile);
        return false;
    }
    return true;
}

void CInstallService::startLauncher() {
    const QString path = installPath();
    const QString program = QDir(path).filePath(QString::fromLatin1(kLauncherProgram));
    int64_t code = 0;
    uint32_t exitCode = 0;
    if (runAndWait(program, QString(), path, code, exitCode)) {
        sendOpenEvent(0, std::string());
        return;
    }
    const std::string message = PULIB::FormatString(
        "open launcher failed. msg: %s", QDir::toNativeSeparators(program).toUtf8().constData());
    TIMBER_LOG(timber::Error, "open launcher failed. code: %lld", static_cast<long long>(code));
    sendOpenEvent(static_cast<int>(code), message);
}

void CInstallService::sendShowPageEvent() {
    CTrackMgr::getInstance().sendEvent(
        FlowTrackEvent<CTrackInstallerShowPage, CTrackUpdaterShowPage>(installMode_));
}

void CInstallService::sendStartEvent() {
    CTrackMgr::getInstance().sendEvent(
        FlowTrackEvent<CTrackInstallerStart, CTrackUpdaterStart>(installMode_));
}

void CInstallService::sendCancelEvent() {
    // There is no updater's cancel: every mode reports the installer's.
    CTrackMgr::getInstance().sendEvent(InstallerTrackEvent<CTrackInstallerCancel>());
}

void CInstallService::sendFinishEvent() {
    CTrackMgr::getInstance().sendEvent(
        FlowTrackEvent<CTrackInstallerFinish, CTrackUpdaterFinish>(installMode_));
}

void CInstallService::sendOpenEvent(int code, const std::string& message) {
    auto event = FlowTrackEvent<CTrackInstallerOpen, CTrackUpdaterOpen>(installMode_);
    event->result = code;
    event->reason = message;
    CTrackMgr::getInstance().sendEvent(std::move(event));
}

void CInstallService::runTask(const char* name, const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s failed: %s", name, e.what());
    } catch (...) {
        TIMBER_LOG(timber::Error, "%s failed", name);
    }
}

bool CInstallService::queueTask(const char* name, std::function<void()> task) {
    std::string refusal = "the application has stopped";
    const std::shared_ptr<PULIB::CThreadPool> pool = CLauncherApp::instance().threadPool();
    if (pool && PULIB::TryEnqueue(
                    *pool, [name, task = std::move(task)] { runTask(name, task); }, &refusal)) {
        return true;
    }
    TIMBER_LOG(timber::Error, "%s not queued: %s", name, refusal.c_str());
    return false;
}

QString CInstallService::installPath() const {
    PULIB::MutexLock lock(pathMutex_);
    return installPath_;
}

QString CInstallService::packagePath() const {
    PULIB::MutexLock lock(pathMutex_);
    return packagePath_;
}

void CInstallService::setPackagePath(const QString& path) {
    PULIB::MutexLock lock(pathMutex_);
    packagePath_ = path;
}

void CInstallService::post(QEvent* event) { QCoreApplication::postEvent(window_, event); }
