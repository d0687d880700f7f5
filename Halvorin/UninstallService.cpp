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

// Whether one of the kept folders is `path` or holds it.
bool AnyHolds(const QSet<QString>& kept, const QString& path) {
    return std::any_of(kept.begin(), kept.end(),
                       [&path](const QString& folder) { return Holds(folder, path); });
}

// The keep test of a walk: the entries of `keep`, which must outlive the
// walk. None for an empty set, so that the walk builds no paths.
PULIB::KeepTest KeepTestOf(const QSet<QString>& keep) {
    if (keep.isEmpty()) {
        return PULIB::KeepTest();
    }
    return [&keep](const std::wstring& path) {
        return IsKept(keep, QDir::fromNativeSeparators(QString::fromStdWString(path)));
    };
}

// A link (symbolic link or junction) is removed as itself: its target is not
// ours.
bool IsLink(const QFileInfo& entry) { return entry.isSymbolicLink() || entry.isJunction(); }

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

// The real path of an existing folder that is no root, resolved now and
// walked later only along that path; empty otherwise.
QString RealFolder(const QString& folder) {
    if (IsUnusablePath(folder)) {
        return QString();
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir() || QDir(canonical).isRoot()) {
        return QString();
    }
    return canonical;
}

// The path that the walks take for a folder named by its real path: cleaned,
// with no step up; empty for one that is unusable or a root.
QString WalkPath(const QString& folder) {
    if (IsUnusablePath(folder) || HasParentStep(folder)) {
        return QString();
    }
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    return QDir(cleaned).isRoot() ? QString() : cleaned;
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

// The folder one level up; empty when `folder` is a root or has none.
QString ParentFolder(const QString& folder) {
    if (folder.isEmpty() || QDir(folder).isRoot()) {
        return QString();
    }
    return QFileInfo(folder).absolutePath();
}

std::wstring NativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Removes the folder at a real path when it holds no entries.
void RemoveIfEmpty(const QString& folder) {
    const QString path = WalkPath(folder);
    if (!path.isEmpty()) {
        static_cast<void>(PULIB::RemoveEmptyDir(NativePath(path)));
    }
}

// Whether a game counts as installed.
bool IsInstalled(const GameInfo& game) {
    return game.gameId != 0 && !game.envId.empty() && !game.installPath.empty();
}

}  // namespace

CUninstallService::CUninstallService(IBaseWindow* window) : window(window) {}

CUninstallService::~CUninstallService() = default;

void CUninstallService::init() {
    for (const QString& folder : protectedFolders()) {
        protected_.append(ComparablePath(folder));
    }
    const auto options = CLauncherApp::instance().getOptions();
    const QString root = options->rootDir;
    const QString location = readInstallValue(L"InstallLocation");
    TIMBER_LOG(timber::Info, "installPath: %s", location.toUtf8().constData());
    if (!location.isEmpty()) {
        QString refusal = refusalOf(location, false);
        if (refusal.isEmpty() && Holds(ComparablePath(EntryPath(location)), ComparablePath(root))) {
            refusal = QStringLiteral("it holds the per-user folder");
        }
        if (refusal.isEmpty()) {
            installPath = location;
            installFolder_ = RealFolder(location);
        } else {
            TIMBER_LOG(timber::Error, "install location refused, nothing of it is removed: %s (%s)",
                       location.toUtf8().constData(), refusal.toUtf8().constData());
        }
    }
    if (!root.isEmpty()) {
        // The user's data goes only from a folder of its own: on the grounds
        // of the install location, and never one that holds the launcher.
        QString refusal = refusalOf(root, false);
        if (refusal.isEmpty() && Holds(ComparablePath(EntryPath(root)), installFolder_)) {
            refusal = QStringLiteral("it holds the install folder");
        }
        if (refusal.isEmpty()) {
            userFolder_ = RealFolder(root);
        } else {
            TIMBER_LOG(timber::Error, "per-user folder refused, nothing of it is removed: %s (%s)",
                       root.toUtf8().constData(), refusal.toUtf8().constData());
        }
    }

    const QString dataDir = options->dataDir;
    if (!dataDir.isEmpty()) {
        const QString gameList = QDir(dataDir).filePath(QString::fromLatin1(kGameListFile));
        gameListPath_ = IsUnusablePath(gameList) ? QString() : EntryPath(gameList);
        // A missing or damaged list leaves no games to remove.
        static_cast<void>(CGameDataMgr::getInstance().init(NativePath(gameList)));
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
    int64_t count = 0;
    if (!AnyHolds(keptPaths_, installFolder_)) {
        count += calcDirSizeExcept(installFolder_, gamePaths_);
    }
    const bool games = deleteGame;
    if (games) {
        for (const QString& folder : gameFolderSet) {
            // A link is one entry.
            count += IsLink(QFileInfo(folder)) ? 1 : calcDirSizeExcept(folder, keptPaths_);
        }
    }
    if (deleteUserData && !AnyHolds(keptPaths_, userFolder_)) {
        // What stays in the root folder is not counted: the games (counted
        // above when they go) and the game list, unless the games go.
        QSet<QString> keep = gamePaths_;
        if (!games) {
            keep.insert(gameListPath_);
        }
        count += calcDirSizeExcept(userFolder_, keep);
    }
    return count;
}

bool CUninstallService::removeDirExcept(const QString& folder, const QSet<QString>& keep) {
    const QString path = WalkPath(folder);
    return !path.isEmpty() && PULIB::RemoveDirContents(NativePath(path), KeepTestOf(keep));
}

int64_t CUninstallService::calcDirSizeExcept(const QString& folder, const QSet<QString>& keep) {
    const QString path = WalkPath(folder);
    return path.isEmpty() ? 0 : PULIB::CountDirFiles(NativePath(path), KeepTestOf(keep));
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

bool CUninstallService::isKeptForAGame(const QString& folder, const char* what) const {
    if (!AnyHolds(keptPaths_, folder)) {
        return false;
    }
    TIMBER_LOG(timber::Info, "%s kept, a game stays in it: %s", what, folder.toUtf8().constData());
    return true;
}

void CUninstallService::removeFiles(const std::vector<GameInfo>& games) {
    // The launcher's files; the game folders inside the install folder stay.
    if (!installFolder_.isEmpty() && !isKeptForAGame(installFolder_, "install folder")) {
        static_cast<void>(removeDirExcept(installFolder_, gamePaths_));
    }

    for (const GameInfo& game : games) {
        if (IsInstalled(game)) {
            removeShortcut(game.linkName);
        }
    }
    broadcastEnvironmentChange();

    if (deleteGame) {
        QStringList owned;
        for (const QString& folder : {installFolder_, userFolder_}) {
            if (!folder.isEmpty()) {
                owned.append(folder);
            }
        }
        for (const QString& folder : gameFolderSet) {
            removeGameFolder(folder, owned);
        }
        if (!gameListPath_.isEmpty() && !AnyHolds(keptPaths_, gameListPath_)) {
            static_cast<void>(PULIB::RemoveEntry(NativePath(gameListPath_)));
        }
    }

    if (deleteUserData && !userFolder_.isEmpty() &&
        !isKeptForAGame(userFolder_, "per-user folder")) {
        // Everything of the user but the game list and the games that stay.
        QSet<QString> keep = gamePaths_;
        keep.insert(gameListPath_);
        static_cast<void>(removeDirExcept(userFolder_, keep));
    }

    // Not while anything is left in it (hidden entries and links included),
    // nor while it holds a game that stays, an empty folder of one included:
    // only empty folders are left to go.
    if (installFolder_.isEmpty() || AnyHolds(keptPaths_, installFolder_) ||
        PULIB::HasFiles(NativePath(installFolder_))) {
        return;
    }
    static_cast<void>(removeDirExcept(installFolder_, gamePaths_));
    RemoveIfEmpty(installFolder_);
}

void CUninstallService::removeGameFolder(const QString& folder, const QStringList& owned) const {
    if (IsLink(QFileInfo(folder))) {
        // Only the link: what it points to is not the uninstaller's.
        static_cast<void>(PULIB::RemoveEntry(NativePath(folder)));
    } else if (removeDirExcept(folder, keptPaths_)) {
        RemoveIfEmpty(folder);
    } else {
        return;
    }
    // The games' shared configuration and the library folders they leave
    // empty, where the uninstaller owns them and no game stays in them: the
    // folder is named with its parents resolved, so these are real paths.
    const QString parent = ParentFolder(folder);
    if (!AnyOwns(owned, parent) || AnyHolds(keptPaths_, parent)) {
        return;
    }
    const QString conf = QDir(parent).filePath(QString::fromLatin1(kConfFolder));
    if (removeDirExcept(conf, keptPaths_)) {
        RemoveIfEmpty(conf);
    }
    RemoveIfEmpty(parent);
    const QString grandParent = ParentFolder(parent);
    if (AnyOwns(owned, grandParent) && !AnyHolds(keptPaths_, grandParent)) {
        RemoveIfEmpty(grandParent);
    }
}

void CUninstallService::removeShortcut(const std::string& linkName) {
    const QString file = QString::fromStdString(linkName) + QStringLiteral(".lnk");
    // A name of the desktop folder itself: no way out of it, no device.
    if (!PULIB::IsPlainName(file.toStdWString())) {
        TIMBER_LOG(timber::Error, "shortcut name refused: %s", linkName.c_str());
        return;
    }
    const QString desktop = CLauncherApp::commonDesktopFolder();
    if (desktop.isEmpty()) {
        return;
    }
    static_cast<void>(PULIB::RemoveFile(NativePath(QDir(desktop).filePath(file))));
}

void CUninstallService::buildGameSets(const std::vector<GameInfo>& games) {
    const QString root = ComparablePath(CLauncherApp::instance().getOptions()->rootDir);
    const QString install = ComparablePath(installPath);
    gamePaths_.clear();
    keptPaths_.clear();
    gameFolderSet.clear();

    struct Game {
        std::string listed;
        QString entry;        // the listed entry, its parents resolved
        QSet<QString> names;  // what keeps it: the entry and what it resolves to
        QString refusal;      // why it is not removed; empty when it may be
    };
    std::vector<Game> found;
    for (const GameInfo& game : games) {
        if (!IsInstalled(game)) {
            continue;
        }
        const QString path = QString::fromStdString(game.installPath);
        if (IsUnusablePath(path) || HasParentStep(path)) {
            TIMBER_LOG(timber::Error, "game folder refused, nothing of it is removed: %s (%s)",
                       game.installPath.c_str(), refusalOf(path, true).toUtf8().constData());
            continue;
        }
        Game entry{game.installPath, EntryPath(path), {}, {}};
        // A kept game is kept under every name that reaches it: the listed
        // entry and, for a link, the folder it resolves to. A name that is a
        // root or a system or user folder (or holds one) keeps nothing: no
        // walk ever starts at or above one.
        for (const QString& name : {entry.entry, ComparablePath(entry.entry)}) {
            if (!name.isEmpty() && systemFolderRefusal(name).isEmpty()) {
                entry.names.insert(name);
            }
        }
        gamePaths_.unite(entry.names);
        if (!EntryExists(entry.entry)) {
            continue;  // gone: nothing to remove
        }
        entry.refusal = refusalOf(path, true);
        if (entry.refusal.isEmpty() && !IsLink(QFileInfo(entry.entry))) {
            const QString folder = ComparablePath(entry.entry);
            if (Holds(folder, root) || Holds(folder, install)) {
                entry.refusal = QStringLiteral("it holds the per-user or the install folder");
            }
        }
        found.push_back(entry);
    }
    if (!deleteGame) {
        keptPaths_ = gamePaths_;
        return;
    }

    // Nothing in the folder of a game that stays goes: a game inside one
    // stays too, and so on inwards.
    for (bool changed = true; changed;) {
        changed = false;
        for (Game& game : found) {
            if (!game.refusal.isEmpty()) {
                continue;
            }
            for (const Game& other : found) {
                if (!other.refusal.isEmpty() && AnyHolds(other.names, game.entry)) {
                    game.refusal = QStringLiteral("a game that stays holds it");
                    changed = true;
                    break;
                }
            }
        }
    }
    for (const Game& game : found) {
        if (game.refusal.isEmpty()) {
            gameFolderSet.insert(game.entry);
            continue;
        }
        TIMBER_LOG(timber::Error, "game folder refused, nothing of it is removed: %s (%s)",
                   game.listed.c_str(), game.refusal.toUtf8().constData());
        keptPaths_.unite(game.names);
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
    return systemFolderRefusal(ComparablePath(entry));
}

QString CUninstallService::systemFolderRefusal(const QString& folder) const {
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
