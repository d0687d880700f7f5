#include "UninstallService.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>

#include "BaseWindow.h"
#include "LauncherApp.h"
#include "WindowEvents.h"
#include "datamgr/GameDataMgr.h"
#include "filelog/Timber.h"
#include "pulib/FileUtil.h"
#include "pulib/ProcessUtil.h"
#include "pulib/ThreadPool.h"
#include "trackmgr/TrackEvents.h"
#include "trackmgr/TrackMgr.h"

namespace {

constexpr int kTickMs = 500;
constexpr auto kAfterScript = std::chrono::seconds(1);
constexpr int kDone = 100;

const char kUninstallEvent[] = "nsisUninstallEvent";
const char kGameListFile[] = "gameinfo.dat";
const char kConfFolder[] = "conf";
const char kLauncherProgram[] = "TQR.exe";

// Every entry of a folder: files, folders, links (broken ones included),
// hidden and system ones; not "." and "..".
constexpr QDir::Filters kAllEntries =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// A path that is never walked or removed: an empty one, one with a zero
// character (the system would read a shorter path) and a relative one.
bool IsUnusablePath(const QString& path) {
    return path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path);
}

// The path as the walks compare it: canonical when it exists, else cleaned.
QString ComparablePath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Whether `folder` is `path` or one of its parents (both comparable paths):
// "/a/b" holds "/a/b" and "/a/b/c", not "/a/bc". Letter case is ignored by
// default, so that what is kept or refused errs towards holding; whether the
// uninstaller owns a folder is asked with the case as it stands, so that a
// folder whose name only looks alike is not taken for its own.
bool Holds(const QString& folder, const QString& path,
           Qt::CaseSensitivity letterCase = Qt::CaseInsensitive) {
    if (folder.isEmpty() || path.isEmpty()) {
        return false;
    }
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    return path.compare(folder, letterCase) == 0 || path.startsWith(prefix, letterCase);
}

// Whether an entry is one of those kept. Letter case is ignored: a game
// listed as "D:/Games/Kept" keeps "D:/games/kept" on a system that ignores
// case, and one that does not keeps a look-alike rather than lose a game.
bool IsKept(const QSet<QString>& keep, const QString& path) {
    return std::any_of(keep.begin(), keep.end(), [&path](const QString& kept) {
        return path.compare(kept, Qt::CaseInsensitive) == 0;
    });
}

// The canonical path of an existing folder that may be walked; empty for an
// unusable path, a missing folder, anything that is no folder, and a root
// ("/", "C:/", a link to either).
QString WalkableFolder(const QString& folder) {
    if (IsUnusablePath(folder)) {
        return QString();
    }
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir() || QDir(canonical).isRoot()) {
        return QString();
    }
    return canonical;
}

// A link (symbolic link or junction) is removed as itself: its target is not
// ours.
bool IsLink(const QFileInfo& entry) { return entry.isSymbolicLink() || entry.isJunction(); }

// Removes a file or a link; a link to a folder is removed like an empty folder
// where the system wants that.
void RemoveEntry(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    if (!QFile::remove(path) && IsLink(entry)) {
        QDir().rmdir(path);
    }
}

int64_t CountExcept(const QString& folder, const QSet<QString>& keep) {
    int64_t count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (IsKept(keep, path)) {
            continue;
        }
        count += entry.isDir() && !IsLink(entry) ? CountExcept(path, keep) : 1;
    }
    return count;
}

void RemoveExcept(const QString& folder, const QSet<QString>& keep) {
    const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (IsKept(keep, path)) {
            continue;
        }
        if (entry.isDir() && !IsLink(entry)) {
            RemoveExcept(path, keep);
            // Removed only when nothing is left in it.
            QDir().rmdir(path);
        } else {
            RemoveEntry(entry);
        }
    }
}

// Whether anything but folders is left below the folder: a file or a link,
// hidden and system ones included. Links are not followed.
bool HasFiles(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() || IsLink(entry) || HasFiles(entry.absoluteFilePath())) {
            return true;
        }
    }
    return false;
}

// Whether a step of the path goes up: "C:/a/../b" does, "C:/a..b" not.
bool HasParentStep(const QString& path) {
    const QStringList steps = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return steps.contains(QStringLiteral(".."));
}

// The path of the entry itself: its parents resolved, not the entry, and no
// separator after it; "/a/link/" => "/real-a/link" when "/a" is a link to
// "/real-a". Cleaned only when its folder does not exist.
QString EntryPath(const QString& path) {
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (QDir(cleaned).isRoot()) {
        return cleaned;
    }
    const QFileInfo info(cleaned);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? cleaned : QDir(parent).filePath(info.fileName());
}

// Whether the entry exists as itself (a broken link does).
bool EntryExists(const QString& entry) {
    const QFileInfo info(entry);
    return info.exists() || IsLink(info);
}

// Whether one of the folders that the uninstaller owns holds the path, the
// letter case as it stands.
bool AnyOwns(const QStringList& owned, const QString& path) {
    return std::any_of(owned.begin(), owned.end(), [&path](const QString& folder) {
        return Holds(folder, path, Qt::CaseSensitive);
    });
}

// The files that removing a game's folder removes: a link is one.
int64_t CountGame(const QString& folder) {
    if (IsLink(QFileInfo(folder))) {
        return 1;
    }
    return CUninstallService::calcDirSizeExcept(folder, QSet<QString>());
}

// The folder one level up; empty when `folder` is a root or has none.
QString ParentFolder(const QString& folder) {
    if (folder.isEmpty() || QDir(folder).isRoot()) {
        return QString();
    }
    return QFileInfo(folder).absolutePath();
}

// Removes the folder when it holds no entries.
void RemoveIfEmpty(const QString& folder) {
    if (!folder.isEmpty() && !QDir(folder).isRoot()) {
        QDir().rmdir(folder);
    }
}

std::wstring NativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Whether a game counts as installed.
bool IsInstalled(const GameInfo& game) {
    return game.gameId != 0 && !game.envId.empty() && !game.installPath.empty();
}

// A shortcut name that names a file right in the desktop folder: no
// separator, no drive, no zero character ("Game (2)" is one, "..\\x" not).
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QChar(0));
}

}  // namespace

CUninstallService::CUninstallService(IBaseWindow* window) : window(window) {}

CUninstallService::~CUninstallService() = default;

void CUninstallService::init() {
    const QString location = readInstallValue(L"InstallLocation");
    TIMBER_LOG(timber::Info, "installPath: %s", location.toUtf8().constData());
    if (!location.isEmpty()) {
        for (const QString& folder : protectedFolders()) {
            protected_.append(ComparablePath(folder));
        }
        QString refusal = refusalOf(location, false);
        const QString root = ComparablePath(CLauncherApp::instance().getOptions()->rootDir);
        if (refusal.isEmpty() && Holds(ComparablePath(EntryPath(location)), root)) {
            refusal = QStringLiteral("it holds the per-user folder");
        }
        if (refusal.isEmpty()) {
            installPath = location;
        } else {
            TIMBER_LOG(timber::Error, "install location refused, nothing of it is removed: %s (%s)",
                       location.toUtf8().constData(), refusal.toUtf8().constData());
        }
    }

    const QString dataDir = CLauncherApp::instance().getOptions()->dataDir;
    if (!dataDir.isEmpty()) {
        // A missing or damaged list leaves no games to remove.
        static_cast<void>(CGameDataMgr::getInstance().init(
            NativePath(QDir(dataDir).filePath(QString::fromLatin1(kGameListFile)))));
    }
    CTrackMgr::getInstance().sendEvent(
        std::make_shared<CTrackUninstallerShowPage>(deleteUserData.load(), deleteGame.load()));
}

void CUninstallService::uninstall(bool deleteUserData, bool deleteGame) {
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &CUninstallService::onUninstallTimeout);
    }
    this->deleteUserData = deleteUserData;
    this->deleteGame = deleteGame;
    timer->start(kTickMs);
    progress = 0;
    counted_ = false;

    bool queued = false;
    if (std::shared_ptr<PULIB::CThreadPool> pool = CLauncherApp::instance().threadPool()) {
        try {
            queued = pool->Enqueue([this] { runUninstall(); }).valid();
        } catch (const std::exception& e) {
            TIMBER_LOG(timber::Error, "uninstall task not queued: %s", e.what());
        }
    }
    if (!queued) {
        // The application has stopped: nothing will run, and the window must
        // still reach its last page to be closed.
        TIMBER_LOG(timber::Error, "no worker pool to uninstall on");
        progress = kDone;
    }
    CTrackMgr::getInstance().sendEvent(std::make_shared<CTrackUninstallerStart>(
        this->deleteUserData.load(), this->deleteGame.load()));
}

bool CUninstallService::isLauncherRunning() const {
    if (installPath.isEmpty()) {
        return false;
    }
    const QString version = readInstallValue(L"LauncherVersion");
    if (version.isEmpty()) {
        return false;
    }
    const QString folder = QDir(installPath).filePath(version);
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kLauncherProgram)))) {
        return false;
    }
    return PULIB::IsProcessRunning(QString::fromLatin1(kLauncherProgram).toStdWString(),
                                   NativePath(folder));
}

int64_t CUninstallService::calcRemainingSize() const {
    int64_t count = calcDirSizeExcept(installPath, gameEntries_);
    const bool games = deleteGame;
    if (games) {
        for (const QString& folder : gameFolderSet) {
            count += CountGame(folder);
        }
    }
    if (deleteUserData) {
        const auto options = CLauncherApp::instance().getOptions();
        // What stays in the root folder is not counted: the games (counted
        // above when they go) and the game list, unless the games go.
        QSet<QString> keep = gameEntries_;
        if (!games) {
            keep.insert(ComparablePath(
                QDir(options->dataDir).filePath(QString::fromLatin1(kGameListFile))));
        }
        count += calcDirSizeExcept(options->rootDir, keep);
    }
    return count;
}

bool CUninstallService::removeDirExcept(const QString& folder, const QSet<QString>& keep) {
    const QString canonical = WalkableFolder(folder);
    if (canonical.isEmpty()) {
        return false;
    }
    RemoveExcept(canonical, keep);
    return true;
}

int64_t CUninstallService::calcDirSizeExcept(const QString& folder, const QSet<QString>& keep) {
    const QString canonical = WalkableFolder(folder);
    return canonical.isEmpty() ? 0 : CountExcept(canonical, keep);
}

int CUninstallService::progressOf(int64_t total, int64_t remaining) {
    if (total <= 0) {
        return 0;
    }
    const int64_t value = 100 - remaining * 100 / total;
    return static_cast<int>(std::clamp<int64_t>(value, 0, kDone - 1));
}

void CUninstallService::onUninstallTimeout() {
    if (window == nullptr) {
        return;
    }
    if (progress >= kDone) {
        if (timer != nullptr) {
            timer->stop();
        }
        QCoreApplication::postEvent(window, new CShowUninstallFinishPageEvent());
        return;
    }
    // Until the task has counted there is nothing to measure against.
    if (!counted_.load(std::memory_order_acquire)) {
        return;
    }
    const int64_t total = totalFileCount;
    if (total <= 0) {
        return;
    }
    // Raised only: files that appear meanwhile never lower it, and the
    // task's 100 is never overwritten.
    IBaseWindow::raiseProgress(progress, progressOf(total, calcRemainingSize()));
    auto* event = new CUpdateUninstallProgressEvent();
    event->value = progress;
    QCoreApplication::postEvent(window, event);
}

void CUninstallService::runUninstall() {
    try {
        if (!installPath.isEmpty()) {
            const std::vector<GameInfo> games = CGameDataMgr::getInstance().gameInfos_;
            buildGameSets(games);
            totalFileCount = calcRemainingSize();
            counted_.store(true, std::memory_order_release);

            removeFiles(games);
            CLauncherApp::instance().fireNsisEvent(QString::fromLatin1(kUninstallEvent));
            std::this_thread::sleep_for(kAfterScript);
        }
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "uninstall failed: %s", e.what());
    }
    // Whatever came of it, the window goes on to its last page.
    progress = kDone;
}

void CUninstallService::removeFiles(const std::vector<GameInfo>& games) {
    // The launcher's files; the game folders inside the install folder stay.
    static_cast<void>(removeDirExcept(installPath, gameEntries_));

    for (const GameInfo& game : games) {
        if (IsInstalled(game)) {
            removeShortcut(game.linkName);
        }
    }
    broadcastEnvironmentChange();

    const auto options = CLauncherApp::instance().getOptions();
    const QString installFolder = WalkableFolder(installPath);
    const QString gameList = QDir(options->dataDir).filePath(QString::fromLatin1(kGameListFile));
    if (deleteGame) {
        QStringList owned{installFolder};
        const QString root = WalkableFolder(options->rootDir);
        if (!root.isEmpty()) {
            owned.append(root);
        }
        for (const QString& folder : gameFolderSet) {
            removeGameFolder(folder, owned);
        }
        if (!options->dataDir.isEmpty() && QFileInfo(gameList).isFile()) {
            QFile::remove(gameList);
        }
    }

    if (deleteUserData) {
        // Everything of the user but the game list and the games that stay.
        QSet<QString> keep = gameEntries_;
        keep.insert(ComparablePath(gameList));
        static_cast<void>(removeDirExcept(options->rootDir, keep));
    }

    // Not while anything is left in it, nor while it holds a game that stays
    // (an empty folder of one included).
    if (installFolder.isEmpty() || !QFileInfo(installFolder).isDir() || HasFiles(installFolder)) {
        return;
    }
    for (const QString& game : gameEntries_) {
        if (Holds(installFolder, game) && EntryExists(game)) {
            return;
        }
    }
    static_cast<void>(PULIB::RemoveDirTree(NativePath(installFolder)));
}

void CUninstallService::removeGameFolder(const QString& folder, const QStringList& owned) {
    if (IsLink(QFileInfo(folder))) {
        // Only the link: what it points to is not the uninstaller's.
        RemoveEntry(QFileInfo(folder));
    } else if (removeDirExcept(folder, QSet<QString>())) {
        static_cast<void>(PULIB::RemoveDirTree(NativePath(folder)));
    } else {
        return;
    }
    // The games' shared configuration and the library folders they leave
    // empty, where the uninstaller owns them: the folder is named with its
    // parents resolved, so these are real paths.
    const QString parent = ParentFolder(folder);
    if (!AnyOwns(owned, parent)) {
        return;
    }
    const QString conf = QDir(parent).filePath(QString::fromLatin1(kConfFolder));
    if (PULIB::IsDirectory(NativePath(conf))) {
        static_cast<void>(PULIB::RemoveDirTree(NativePath(conf)));
    }
    RemoveIfEmpty(parent);
    const QString grandParent = ParentFolder(parent);
    if (AnyOwns(owned, grandParent)) {
        RemoveIfEmpty(grandParent);
    }
}

void CUninstallService::removeShortcut(const std::string& linkName) {
    const QString name = QString::fromStdString(linkName);
    if (!IsPlainFileName(name)) {
        TIMBER_LOG(timber::Error, "shortcut name refused: %s", linkName.c_str());
        return;
    }
    const QString desktop = CLauncherApp::commonDesktopFolder();
    if (desktop.isEmpty()) {
        return;
    }
    static_cast<void>(
        PULIB::RemoveFile(NativePath(QDir(desktop).filePath(name + QStringLiteral(".lnk")))));
}

void CUninstallService::buildGameSets(const std::vector<GameInfo>& games) {
    const QString root = ComparablePath(CLauncherApp::instance().getOptions()->rootDir);
    const QString install = ComparablePath(installPath);
    gameEntries_.clear();
    gameFolderSet.clear();
    for (const GameInfo& game : games) {
        if (!IsInstalled(game)) {
            continue;
        }
        const QString path = QString::fromStdString(game.installPath);
        const QString entry = IsUnusablePath(path) ? QString() : EntryPath(path);
        if (!entry.isEmpty()) {
            gameEntries_.insert(entry);
        }
        if (!entry.isEmpty() && !EntryExists(entry)) {
            continue;  // gone: nothing to remove
        }
        QString refusal = refusalOf(path, true);
        const bool isLink = refusal.isEmpty() && IsLink(QFileInfo(entry));
        if (refusal.isEmpty() && !isLink) {
            const QString folder = ComparablePath(entry);
            if (Holds(folder, root) || Holds(folder, install)) {
                refusal = QStringLiteral("it holds the per-user or the install folder");
            }
        }
        if (!refusal.isEmpty()) {
            TIMBER_LOG(timber::Error, "game folder refused, nothing of it is removed: %s (%s)",
                       game.installPath.c_str(), refusal.toUtf8().constData());
            continue;
        }
        gameFolderSet.insert(entry);
    }
}

QString CUninstallService::refusalOf(const QString& path, bool linkAllowed) const {
    if (IsUnusablePath(path)) {
        return QStringLiteral("not an absolute path");
    }
    if (HasParentStep(path)) {
        return QStringLiteral("a step up (\"..\")");
    }
    const QString entry = EntryPath(path);
    if (IsLink(QFileInfo(entry))) {
        return linkAllowed ? QString() : QStringLiteral("a link");
    }
    const QString folder = ComparablePath(entry);
    if (QDir(folder).isRoot() || isDriveRoot(folder)) {
        return QStringLiteral("a drive root");
    }
    for (const QString& kept : protected_) {
        if (Holds(folder, kept)) {
            return QStringLiteral("it is or holds %1").arg(kept);
        }
    }
    return QString();
}
