// The work behind the uninstall window.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class IBaseWindow;
class QTimer;
struct GameInfo;

// Finds the installed launcher (the "InstallLocation" of its uninstall key)
// and removes it: the launcher's files, the desktop shortcuts of the installed
// games and, as the user chose, the game folders and the user data (the
// per-user root folder, less the game list "gameinfo.dat"); then it runs the
// script's "nsisUninstallEvent". The removal is one task on the application's
// worker pool; a 500 ms timer on the GUI thread counts the files still to go
// and posts CUpdateUninstallProgressEvent, then CShowUninstallFinishPageEvent
// once the task has ended (progress 100).
//
// What it removes is bounded by what it owns: the install folder named by the
// registry, the game folders named by the game list and the per-user root
// folder. An install location is refused (nothing of it is removed) when it
// is empty, relative, a link, holds a ".." step, is a drive root, or is or
// holds a system folder, a Program Files folder, the user's home or profile
// folders or the per-user folder; the per-user folder is refused (the user
// data stays) on the same grounds and when it holds the install folder. A
// game folder is refused on the same grounds (a link being the exception:
// only the link goes) and when it holds the install folder or lies in the
// folder of a game that stays.
//
// The install and per-user folders are resolved to their real paths by init,
// the game folders when the task starts; every walk then opens its folder
// along that path without following a link at any step and goes on by open
// folder handles (PULIB::RemoveDirContents), so a folder swapped for a link
// while it runs is removed as a link, never entered, and a folder that was
// swapped before is not walked at all. Every installed game that stays (all
// of them unless the user removes the games, and every refused one) is kept
// under each name that reaches it, its listed entry and the folder it
// resolves to: no walk removes anything in either, and a walk whose folder is
// or lies in one does not run (logged). A name that is a root or a system or
// user folder keeps nothing: no walk starts there. A game's shared "conf"
// folder and the parents it leaves empty go only when they lie inside the
// install folder or the per-user folder by their real path. The install
// folder itself goes only when nothing but empty folders is left in it,
// hidden entries included. A shortcut name is a plain file name on the common
// desktop. Single removals that fail are not reported: the file stays.
//
// Threads: construction, init, uninstall and the tick run on the GUI thread;
// the task runs on a pool worker, and with it the script, whose exports read
// installPath and raise progress from there. installPath, the real folders
// and the protected folders do not change after init; the task publishes the
// game sets and totalFileCount before the tick reads them. Created by the
// window without a parent; lives until the process ends.
class CUninstallService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(CUninstallService)

public:
    // `window` receives the posted events; not owned.
    explicit CUninstallService(IBaseWindow* window);
    ~CUninstallService() override;

    // Reads the install folder from the uninstall key and the game list.
    // Called once, by the window's constructor.
    void init();

    // Starts the uninstall with the user's two choices: the timer (created on
    // the first call) runs every 500 ms and the task is queued on the
    // application's pool.
    void uninstall(bool deleteUserData, bool deleteGame);

    // Whether the installed launcher ("TQR.exe" in the folder of its
    // "LauncherVersion" below the install folder) runs in another process.
    [[nodiscard]] bool isLauncherRunning() const;

    // The number of files that the task still has to remove: those of the
    // install folder outside the game folders, of the game folders when they
    // go, and of the root folder when the user data goes (the game list
    // counts only when it goes too).
    [[nodiscard]] int64_t calcRemainingSize() const;

    // Empties `folder`, named by its real path, but for the entries in `keep`
    // (real paths, letter case ignored): files and links are removed, folders
    // are emptied the same way and removed when nothing is left in them; kept
    // entries are not entered. The folder is opened along its path without
    // following a link at any step and walked by open folder handles
    // (PULIB::RemoveDirContents). False when the folder does not exist, is
    // not absolute, holds a ".." step, is a root or is reached through a link
    // (the folder itself included): nothing is removed then.
    [[nodiscard]] static bool removeDirExcept(const QString& folder, const QSet<QString>& keep);
    // The number of files (links included) that removeDirExcept would remove;
    // 0 when it would refuse the folder.
    [[nodiscard]] static int64_t calcDirSizeExcept(const QString& folder,
                                                   const QSet<QString>& keep);

    // The progress that the tick shows for `remaining` of `total` files:
    // 100 - remaining * 100 / total, truncated, at most 99 (100 is the task's
    // to set once it has ended): 3000 and 1000 => 67.
    [[nodiscard]] static int progressOf(int64_t total, int64_t remaining);

    IBaseWindow* const window;
    QString installPath;           // the launcher's install folder; empty when there is none
    std::atomic<int> progress{0};  // percent; the tick and the exports only raise it
    QTimer* timer = nullptr;       // the 500 ms tick; null until the first uninstall
    std::atomic<bool> deleteUserData{true};
    std::atomic<bool> deleteGame{false};
    std::atomic<int64_t> totalFileCount{0};  // files to remove, counted by the task

public slots:
    // The progress tick (GUI thread).
    void onUninstallTimeout();

private:
    // The uninstall task (a pool worker); ends with progress 100 whatever
    // happens on the way.
    void runUninstall();
    // The removal steps of the task.
    void removeFiles(const std::vector<GameInfo>& games);
    // Removes the desktop shortcut "<link name>.lnk" of a game.
    static void removeShortcut(const std::string& linkName);
    // Tells every top-level window that the environment changed.
    static void broadcastEnvironmentChange();

    // Fills gamePaths_, keptPaths_ and gameFolderSet from the installed
    // games and the choices; called by the task before it publishes the
    // total.
    void buildGameSets(const std::vector<GameInfo>& games);
    // Removes one game's folder (a link as itself), then its "conf" sibling
    // and the parents it leaves empty (two levels up) where `owned` holds
    // them and no game stays in them.
    void removeGameFolder(const QString& folder, const QStringList& owned) const;
    // Whether a game that stays is or holds `folder`, which then keeps all it
    // holds; logs that the folder (`what`) was kept.
    [[nodiscard]] bool isKeptForAGame(const QString& folder, const char* what) const;
    // Why the install location, the per-user folder or a game folder at
    // `path` may not be walked and removed (a short text for the log); empty
    // when it may. A link is refused unless `linkAllowed`.
    [[nodiscard]] QString refusalOf(const QString& path, bool linkAllowed) const;
    // Why a folder (a comparable path) is no folder of the uninstaller's: a
    // root, or a protected folder or one that holds one; empty otherwise.
    [[nodiscard]] QString systemFolderRefusal(const QString& folder) const;
    // The folders whose removal would harm the system or the user: the
    // system's, the Program Files folders, the home folder and the profile
    // folders (those the system names).
    [[nodiscard]] static QStringList protectedFolders();
    // Whether the folder is the root of its volume ("C:\\", "D:\\", a mounted
    // folder).
    [[nodiscard]] static bool isDriveRoot(const QString& folder);
    // A text value of the launcher's uninstall key ("InstallLocation",
    // "LauncherVersion"); empty when it is missing or unreadable.
    [[nodiscard]] static QString readInstallValue(const wchar_t* name);

    // protectedFolders() as comparable paths; set by init, read by the task.
    QStringList protected_;
    // The real paths of the install folder and of the per-user folder, set by
    // init; empty when missing or refused.
    QString installFolder_;
    QString userFolder_;
    // The game list, its parents resolved; set by init.
    QString gameListPath_;
    // Every name of every installed game (the listed entry, its parents
    // resolved, and the folder it resolves to): the install and user data
    // walks keep them all, the games being removed on their own.
    QSet<QString> gamePaths_;
    // The names of the games that stay: nothing in them is removed.
    QSet<QString> keptPaths_;
    // The entries of the games that the delete-games choice removes (the
    // refused ones are not among them).
    QSet<QString> gameFolderSet;
    // Set (release) by the task once the game sets and totalFileCount hold
    // its count; the tick waits for it (acquire).
    std::atomic<bool> counted_{false};
};
