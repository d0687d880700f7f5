// The online half of the install service: the package list, the download of
// the newest launcher package and the package's silent run.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BaseWindow.h"
#include "InstallPlatform.h"
#include "InstallService.h"
#include "LauncherApp.h"
#include "ServiceTables.h"
#include "WindowEvents.h"
#include "datamgr/BackDoorMgr.h"
#include "datamgr/GameEnvConfigMgr.h"
#include "datamgr/LauncherInitMgr.h"
#include "datamgr/LauncherPackMgr.h"
#include "downloader/Downloader.h"
#include "filelog/Timber.h"
#include "pulib/FileUtil.h"
#include "pulib/NetUtil.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"

namespace {

constexpr int kDownloadAttempts = 5;
constexpr int kPackageListTimeoutSeconds = 5;
constexpr int kHttpOk = 200;
constexpr int kDiskCacheSize = 1024;
constexpr int kSpeedSampleMilliseconds = 1000;
// The downloader's end when an empty file could not be created (unnamed).
constexpr auto kEmptyTargetNotCreated = static_cast<DOWNLOADER::Result>(37);
// The pause between the last download progress and the install page, and
// after the package's run before the timer shows the finish page.
constexpr auto kInstallPageDelay = std::chrono::milliseconds(300);
constexpr auto kFinishPageDelay = std::chrono::milliseconds(500);

const char kPackageListName[] = "launcherpack.json";
const char kSwitchFileName[] = "envConfig.dat";
const char kPackageParameters[] =
    "--silent=1  --source=downloader  --install_path=\"%1\" --updater_hwnd=%2";

QString Text(const char* key) { return CLauncherApp::instance().getText(QString::fromLatin1(key)); }

// The name under which the package is saved: the URL's decoded file name,
// unless that could name anything but a file in the install folder (a ":"
// names a stream of another file on Windows).
//   "https://h/p/Launcher%20Setup.exe" => "Launcher Setup.exe"
//   "https://h/p/..%5C..%5Crun.exe", "https://h/p/..", "https://h/p/",
//   "https://h/p/Launcher.exe:x" => ""
QString PackageFileName(const std::string& url) {
    const QString name = QUrl(QString::fromStdString(url)).fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':'))) {
        return QString();
    }
    return name;
}

// Whether `name` is, or begins, the name of a file that the install keeps
// for itself: the launcher and what the finishing steps write (and their
// temporary files). Windows drops trailing dots and blanks and ignores case.
//   "LAUNCHER.EXE", "gid.dat. ", "gid.dat.tmp" => true; "gid.data" => false
bool IsInstallFileName(const QString& name) {
    QString plain = name;
    while (plain.endsWith(QLatin1Char('.')) || plain.endsWith(QLatin1Char(' '))) {
        plain.chop(1);
    }
    const QString kept[] = {
        QStringLiteral("Launcher.exe"), QStringLiteral("gid.dat"),
        QString::fromStdWString(
            PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance().configFileName())};
    for (const QString& file : kept) {
        if (plain.compare(file, Qt::CaseInsensitive) == 0 ||
            plain.startsWith(file + QLatin1Char('.'), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The text that goes between the double quotes of a command-line argument,
// by the Windows rules that split the command line: backslashes before the
// closing quote are doubled, so that they stay backslashes and the quote
// still closes the argument. Install folders hold no double quote.
//   C:\Games\ => C:\Games\\ (then the quote);  C:\Games => C:\Games
QString QuotedArgumentText(const QString& text) {
    int trailing = 0;
    while (trailing < text.size() && text.at(text.size() - 1 - trailing) == QLatin1Char('\\')) {
        ++trailing;
    }
    return text + QString(trailing, QLatin1Char('\\'));
}

// The lower-case hex MD5 of the file; empty when it cannot be read.
std::string FileMd5(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return std::string();
    }
    return hash.result().toHex().toStdString();
}

// Whether a download ended because its file could not be written: the
// temporary (or lock) file not made, received bytes the disk did not take,
// the finished file not moved into place, an empty file not made. The
// downloader logged the system's cause; another attempt would meet it again.
bool IsWriteFailure(DOWNLOADER::Result code) {
    return code == DOWNLOADER::CREATE_TARGET_FILE_FAILED ||
           code == DOWNLOADER::FLUSH_TMP_FILE_FAILED ||
           code == DOWNLOADER::RENAME_TMP_FILE_FAILED || code == kEmptyTargetNotCreated;
}

// The package list and what a transfer of it leaves beside it.
void RemovePackageList(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral(".tmp"), QStringLiteral(".efdindex")}) {
        QFile::remove(path + suffix);
    }
}

}  // namespace

void CInstallService::download() {
    // Not queued once the application has stopped: the download page's close
    // button still ends the run.
    static_cast<void>(queueTask("download task", [this] { downloadTask(); }));
}

void CInstallService::downloadTask() {
    const auto options = CLauncherApp::instance().getOptions();
    const QString tempFolder = QDir(options->rootDir).filePath(QStringLiteral("temp"));
    if (!QDir(tempFolder).exists()) {
        QDir().mkdir(tempFolder);
    }
    const QString listPath =
        QDir::toNativeSeparators(QDir(tempFolder).filePath(QString::fromLatin1(kPackageListName)));

    // The switch file beside the installer may send the list request to the
    // package-list API; without it (the normal case) the static list is used.
    auto& backDoor = CBackDoorMgr::getInstance();
    backDoor.setFilePath(
        QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QString::fromLatin1(kSwitchFileName)))
            .toStdWString());
    std::string switchText;
    const bool switchRead = backDoor.ReadFromFile(switchText, false) && !switchText.empty() &&
                            backDoor.parse(switchText);
    bool useApi = switchRead && backDoor.launcherOn_ == 1 && !backDoor.domain_.empty();
    if (useApi && !isServiceOrigin(serviceTables(), backDoor.domain_)) {
        // The list names the package that runs next, and its MD5: only a
        // service of our own, over TLS, may give it.
        TIMBER_LOG(timber::Error,
                   "envConfig.dat domain %s is no https origin of a service host; the static "
                   "list is used.",
                   PULIB::UrlWithoutUserInfo(backDoor.domain_).c_str());
        useApi = false;
    }

    bool ok = false;
    bool writeFailed = false;
    if (useApi) {
        // The channel name is a query value: encoded, it cannot add members.
        const QByteArray channel = QUrl::toPercentEncoding(
            QString::fromStdString(CLauncherInitMgr::getInstance().channel_name));
        const std::string url = PULIB::FormatString("%s/api/v2/launcherpack/list?channel_name=%s",
                                                    backDoor.domain_.c_str(), channel.constData());
        ok = DownloadLauncherBackdoorVersionFile(QString::fromStdString(url), listPath);
    } else {
        const QString url = QStringLiteral("%1%2?v=%3")
                                .arg(options->policyUrl, QString::fromLatin1(kPackageListName),
                                     QString::number(PULIB::GetCurrentTimeMs()));
        ok = DownloadLauncherFile(url, listPath, FinishCallback(), ProgressCallback(), false,
                                  &writeFailed);
    }
    auto& packs = CLauncherPackMgr::getInstance();
    if (ok) {
        ok = packs.Init(listPath.toStdWString(), useApi);
    }
    if (!ok) {
        TIMBER_LOG(timber::Error, "download launcher file failed.");
        RemovePackageList(listPath);
        // A disk that takes no more is no network fault.
        postDownloadFailed(writeFailed ? "DISK_SPACE_NOT_ENOUGH" : "DOWNLOAD_FAILED_TIPS");
        return;
    }
    if (cancelled_) {
        return;
    }

    const std::string packageUrl = packs.downloadUrl_;
    const QString fileName = PackageFileName(packageUrl);
    const QString packagePath = fileName.isEmpty() ? QString() : packagePathFor(fileName);
    if (packs.versionCode_ <= 0 || packageUrl.empty() || packagePath.isEmpty() ||
        packs.packMd5_.empty()) {
        if (!packageUrl.empty() && fileName.isEmpty()) {
            TIMBER_LOG(timber::Error, "package url names no file: %s",
                       PULIB::UrlWithoutUserInfo(packageUrl).c_str());
        }
        if (packs.packMd5_.empty()) {
            // The package is a program that is run next: never unchecked.
            TIMBER_LOG(timber::Error, "package list gives no pack_md5.");
        }
        TIMBER_LOG(timber::Error, "get lastest version info or url failed.");
        postDownloadFailed();
        return;
    }
    bool leftoverTaken = false;
    if (!preparePackagePath(packagePath, packs.packMd5_, leftoverTaken)) {
        // Nothing to download or retry: the notice names the path, and the
        // window goes back to the main page, where another folder can be
        // chosen.
        postPathNotice("DISK_SPACE_NOT_EXIST", packagePath);
        return;
    }
    if (cancelled_) {
        return;
    }
    setPackagePath(packagePath);
    if (!leftoverTaken) {
        speedSampleTime_ = static_cast<int64_t>(PULIB::GetCurrentTimeMs());
        speedSampleBytes_ = -1;
        ok = DownloadLauncherFile(
            QString::fromStdString(packageUrl), packagePath, FinishCallback(),
            [this](int64_t total, int64_t downloaded) { onDownloadProgress(total, downloaded); },
            true, &writeFailed);
        if (!ok) {
            postDownloadFailed(writeFailed ? "DISK_SPACE_NOT_ENOUGH" : "DOWNLOAD_FAILED_TIPS");
            return;
        }
        if (cancelled_) {
            return;
        }
    }
    auto* done = new CUpdateDownloadProgressEvent();
    done->percent = 100;
    done->speed = 0.0;
    post(done);
    std::this_thread::sleep_for(kInstallPageDelay);
    post(new CStartInstallEvent());
}

QString CInstallService::packagePathFor(const QString& fileName) const {
    if (IsInstallFileName(fileName)) {
        TIMBER_LOG(timber::Error, "package name is taken in the install folder: %s",
                   fileName.toUtf8().constData());
        return QString();
    }
    return QDir::toNativeSeparators(QDir(installPath()).filePath(fileName));
}

bool CInstallService::preparePackagePath(const QString& path, const std::string& md5,
                                         bool& leftoverTaken) {
    leftoverTaken = false;
    const QByteArray shown = path.toUtf8();
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink()) {
        return true;
    }
    if (entry.isSymLink() || !entry.isFile()) {
        // Nothing of ours: never followed, never removed.
        TIMBER_LOG(timber::Error, "the package's path is taken by a folder or link: %s",
                   shown.constData());
        return false;
    }
    // A file of the package's name is what an earlier run left, killed
    // before it removed its package.
    const std::string found = FileMd5(path);
    if (!found.empty() && QString::fromStdString(found).compare(QString::fromStdString(md5),
                                                                 Qt::CaseInsensitive) == 0) {
        TIMBER_LOG(timber::Info, "the package left by an earlier run is taken: %s",
                   shown.constData());
        leftoverTaken = true;
        return true;
    }
    QFile leftover(path);
    if (!leftover.remove()) {
        TIMBER_LOG(timber::Error, "the package left by an earlier run cannot be removed: %s (%s)",
                   shown.constData(), leftover.errorString().toUtf8().constData());
        return false;
    }
    TIMBER_LOG(timber::Info, "a package of another MD5 left by an earlier run is replaced: %s",
               shown.constData());
    return true;
}

void CInstallService::postDownloadFailed(const char* contentKey) {
    post(new CShowMsgBoxEvent(Text("INSTALL_MSGBOX_HINT"), Text(contentKey), Text("REINSTALL"),
                              Text("RETRY"), false, false));
}

bool CInstallService::DownloadLauncherBackdoorVersionFile(const QString& url, const QString& path) {
    const std::string target = url.toStdString();
    const restclient::Response response = PULIB::HttpGet(target, kPackageListTimeoutSeconds);
    TIMBER_LOG(timber::Info, "download file finish. url: %s, result: %d.",
               PULIB::UrlWithoutUserInfo(target).c_str(), response.code);
    if (response.code != kHttpOk) {
        return false;
    }
    if (response.body.size() > static_cast<size_t>(kMaxPackageListBytes)) {
        TIMBER_LOG(timber::Error, "package list refused: %zu bytes", response.body.size());
        return false;
    }
    return PULIB::WriteDataToFile(path.toStdWString(), response.body.data(),
                                  static_cast<uint32_t>(response.body.size()));
}

bool CInstallService::DownloadLauncherFile(const QString& url, const QString& path,
                                           const FinishCallback& onFinish,
                                           const ProgressCallback& onProgress, bool isPackage,
                                           bool* writeFailed) {
    std::string currentUrl = url.toStdString();
    const std::string target = path.toStdString();
    const std::vector<std::string> origins = CLauncherApp::instance().getOptions()->downloadHosts;
    for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
        if (!PULIB::IsInternetConnected()) {
            TIMBER_LOG(timber::Error, "network is not connetion.");
            return false;
        }
        const DOWNLOADER::Result code =
            startDownloader(currentUrl, target, onFinish, onProgress, isPackage).get();
        TIMBER_LOG(timber::Info, "download launcher file finish.url: %s, retryCount: %d, code: %d",
                   PULIB::UrlWithoutUserInfo(currentUrl).c_str(), attempt, static_cast<int>(code));
        if (code == DOWNLOADER::SUCCESSED || code == DOWNLOADER::CANCELED) {
            // The caller tells a cancel from a success by cancelled_.
            return true;
        }
        if (IsWriteFailure(code)) {
            // Another attempt would fail alike: the user frees space first.
            if (writeFailed != nullptr) {
                *writeFailed = true;
            }
            return false;
        }
        if ((code == DOWNLOADER::SLICE_DOWNLOAD_FAILED ||
             code == DOWNLOADER::FETCH_FILE_INFO_FAILED) &&
            !origins.empty()) {
            currentUrl = PULIB::ReplaceUrlHost(
                currentUrl, origins[static_cast<size_t>(attempt) % origins.size()], true);
        }
    }
    return false;
}

std::shared_future<DOWNLOADER::Result> CInstallService::startDownloader(
    const std::string& url, const std::string& path, const FinishCallback& onFinish,
    const ProgressCallback& onProgress, bool isPackage) {
    std::shared_ptr<DOWNLOADER::Downloader> previous;
    {
        PULIB::MutexLock lock(downloaderMutex_);
        previous = std::move(downloader_);
    }
    if (previous) {
        previous->stop();
        previous.reset();
    }

    auto downloader = std::make_shared<DOWNLOADER::Downloader>();
    downloader->setVerboseOutput(
        [this](const std::string& line) { DownloadLogOutput(line, false); });
    downloader->setErrorOutput([this](const std::string& line) { DownloadLogOutput(line, true); });
    if (isPackage) {
        static_cast<void>(downloader->setSlicePolicy(DOWNLOADER::SLICE_POLICY_COUNT, 1));
        // The package is a program that is run next: it must be the file that
        // the list describes (the download task has made sure there is a hash).
        static_cast<void>(downloader->setHashVerifyPolicy(
            DOWNLOADER::HASH_VERIFY_ALWAYS, DOWNLOADER::HASH_TYPE_MD5,
            CLauncherPackMgr::getInstance().packMd5_));
    } else {
        static_cast<void>(downloader->setSlicePolicy(DOWNLOADER::SLICE_POLICY_DIRECT, 1));
        static_cast<void>(downloader->setMaxFileSize(kMaxPackageListBytes));
    }
    static_cast<void>(downloader->setDiskCacheSize(kDiskCacheSize));
    static_cast<void>(downloader->setDohUrlList(serviceTables().dohUrlList));

    // Started under the lock, so that cleanup either finds this transfer and
    // stops it, or has cancelled before it could start.
    PULIB::MutexLock lock(downloaderMutex_);
    if (cancelled_) {
        std::promise<DOWNLOADER::Result> cancelled;
        cancelled.set_value(DOWNLOADER::CANCELED);
        return cancelled.get_future().share();
    }
    downloader_ = downloader;
    return downloader->start(url, path, onFinish, onProgress, nullptr);
}

void CInstallService::DownloadLogOutput(const std::string& line, bool isError) {
    TIMBER_LOG(isError ? timber::Error : timber::Verbose, "%s", line.c_str());
}

void CInstallService::onDownloadProgress(int64_t total, int64_t downloaded) {
    if (total <= 0) {
        TIMBER_LOG(timber::Error, "download file failed. total size is 0.");
        return;
    }
    const int percent = std::clamp(
        static_cast<int>(static_cast<float>(downloaded) / static_cast<float>(total) * 100.0f), 1,
        100);
    const auto now = static_cast<int64_t>(PULIB::GetCurrentTimeMs());
    const int64_t elapsed = now - speedSampleTime_;
    if (speedSampleBytes_ < 0) {
        // Bytes that a resumed download found on disk are no speed. Read
        // under the lock: cleanup releases the downloader only after this.
        PULIB::MutexLock lock(downloaderMutex_);
        speedSampleBytes_ = downloader_ ? downloader_->getLastDownloadedSize() : 0;
    }
    if (static_cast<uint64_t>(elapsed) < kSpeedSampleMilliseconds) {
        return;
    }
    auto* event = new CUpdateDownloadProgressEvent();
    event->percent = percent;
    event->speed =
        static_cast<double>(downloaded - speedSampleBytes_) * 1000.0 / static_cast<double>(elapsed);
    speedSampleTime_ = now;
    speedSampleBytes_ = downloaded;
    post(event);
}

void CInstallService::packageRunTask(uint64_t windowHandle) {
    const QString package = packagePath();
    const QString folder = QDir::toNativeSeparators(installPath());
    // The folder as the registry or the user named it; a final backslash
    // must not escape the closing quote.
    const QString parameters = QString::fromLatin1(kPackageParameters)
                                   .arg(QuotedArgumentText(folder), QString::number(windowHandle));
    TIMBER_LOG(timber::Info, "run package file: %s, params: %s", package.toUtf8().constData(),
               parameters.toUtf8().constData());
    if (package.isEmpty() || !QFileInfo::exists(package)) {
        TIMBER_LOG(timber::Info, "run package file failed.file not exist.");
        failInstall(0);
        return;
    }
    if (!MakePackageRunnable(package)) {
        TIMBER_LOG(timber::Error, "the package cannot be made runnable: %s",
                   package.toUtf8().constData());
    }
    int64_t code = 0;
    uint32_t exitCode = 0;
    if (!runAndWait(package, parameters, folder, code, exitCode)) {
        failInstall(code);
        return;
    }
    if (exitCode != 0) {
        TIMBER_LOG(timber::Error, "the package exited with %u", static_cast<unsigned>(exitCode));
        failInstall(exitCode);
        return;
    }
    // The install step has ended: the next tick finishes, once it finds the
    // launcher.
    progress_.exchange(100);
    packageEnded_ = true;
    std::this_thread::sleep_for(kFinishPageDelay);
}
