// The uninstall service on real folders and the stand-in registry: what each
// choice removes, what it never removes, and the progress it reports.
#include "UninstallService.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "UninstallLayout.h"
#include "WindowEvents.h"
#include "halvorin_test/LinkSwapper.h"

namespace {

using namespace uninstall_test;

// A window that keeps what the service posts to it.
class EventWindow : public IBaseWindow {
public:
    EventWindow() { initUI(); }
    void initUI() override {}
    void onCloseButtonClicked() override {}

    std::vector<int> progress;
    int finished = 0;

protected:
    void customEvent(QEvent* event) override {
        if (const auto* update = dynamic_cast<CUpdateUninstallProgressEvent*>(event)) {
            progress.push_back(update->value);
        } else if (dynamic_cast<CShowUninstallFinishPageEvent*>(event) != nullptr) {
            ++finished;
        }
    }
};

// Runs one uninstall with the choices to its finished page.
void Uninstall(bool deleteUserData, bool deleteGame, EventWindow& window) {
    CUninstallService service(&window);
    service.init();
    service.uninstall(deleteUserData, deleteGame);
    ASSERT_TRUE(RunEventsUntil([&] { return window.finished > 0; }));
    EXPECT_EQ(service.progress, 100);
    EXPECT_FALSE(service.timer->isActive());
}

TEST(UninstallServiceTest, EachChoiceRemovesItsShare) {
    struct Row {
        const char* name;
        bool deleteUserData;
        bool deleteGame;
        bool gamesStay;      // the game folders (inside and outside the install folder)
        bool userDataStays;  // the root folder's log and cache
    };
    const Row rows[] = {
        {"neither", false, false, true, true},
        {"games", false, true, false, true},
        {"user data", true, false, true, false},
        {"both", true, true, false, false},
    };
    halvorin_test::TempDir dir("uninstall-service");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Layout layout(dir / row.name);
        EventWindow window;
        Uninstall(row.deleteUserData, row.deleteGame, window);

        // The launcher's files and the installed games' shortcuts always go.
        EXPECT_FALSE(fs::exists(layout.install / "Launcher.exe"));
        EXPECT_FALSE(fs::exists(layout.install / "1.0"));
        EXPECT_FALSE(fs::exists(layout.desktop / "Inside.lnk"));
        EXPECT_FALSE(fs::exists(layout.desktop / "Outside.lnk"));
        EXPECT_FALSE(fs::exists(layout.desktop / "InRoot.lnk"));
        // A game that is not installed keeps its folder and its shortcut.
        EXPECT_TRUE(fs::exists(layout.desktop / "Listed.lnk"));
        EXPECT_TRUE(fs::exists(layout.listedGame / "game.exe"));

        EXPECT_EQ(fs::exists(layout.insideGame / "sub" / "d.pak"), row.gamesStay);
        EXPECT_EQ(fs::exists(layout.outsideGame / "data" / "a.pak"), row.gamesStay);
        EXPECT_EQ(fs::exists(layout.rootGame / "game.exe"), row.gamesStay);
        // With its games gone, the install folder goes as a whole; the
        // library outside it keeps its "conf", which is not the uninstaller's.
        EXPECT_EQ(fs::exists(layout.install), row.gamesStay);
        EXPECT_TRUE(fs::exists(layout.library / "conf" / "settings.cfg"));
        EXPECT_TRUE(fs::exists(layout.base / "Elsewhere"));
        // The game list goes only with the games.
        EXPECT_EQ(fs::exists(layout.gameList), row.gamesStay);

        EXPECT_EQ(fs::exists(layout.root / "log" / "nsis_log.txt"), row.userDataStays);
        EXPECT_EQ(fs::exists(layout.root / "cache"), row.userDataStays);

        // The bar only rises, and the finish comes once.
        EXPECT_TRUE(std::is_sorted(window.progress.begin(), window.progress.end()));
        EXPECT_EQ(window.finished, 1);
    }
}

TEST(UninstallServiceTest, WithoutAnInstalledCopyNothingIsRemoved) {
    halvorin_test::TempDir dir("uninstall-service");
    const Layout layout(dir / "layout");
    PULIB::CRegistry registry;
    ASSERT_EQ(registry.Delete(kUninstallKey, L"InstallLocation", false, KEY_WOW64_64KEY),
              ERROR_SUCCESS);

    EventWindow window;
    Uninstall(true, true, window);
    EXPECT_TRUE(window.progress.empty());
    EXPECT_TRUE(fs::exists(layout.install / "Launcher.exe"));
    EXPECT_TRUE(fs::exists(layout.outsideGame / "game.exe"));
    EXPECT_TRUE(fs::exists(layout.root / "log" / "nsis_log.txt"));
    EXPECT_TRUE(fs::exists(layout.desktop / "Inside.lnk"));
}

TEST(UninstallServiceTest, InstallLocationThatIsNoFolderOfItsOwnIsRefused) {
    halvorin_test::TempDir dir("uninstall-service");
    const Layout layout(dir / "layout");
    fs::create_symlink("/", layout.base / "slash");
    // As many steps up as the folder has parts, the root among them.
    fs::path wayUp = layout.base;
    for (auto part = layout.base.begin(); part != layout.base.end(); ++part) {
        wayUp /= "..";
    }
    struct Row {
        const char* name;
        std::string location;
        bool taken;
    };
    const Row rows[] = {
        {"the install folder", layout.install.string(), true},
        {"a folder that is gone", (layout.base / "Gone").string(), true},
        {"the file-system root", "/", false},
        {"the root of another volume", "/proc", false},
        {"a link to the root", (layout.base / "slash").string(), false},
        {"a way up to the root", wayUp.string(), false},
        {"a relative folder", "Programs/Launcher", false},
        {"the per-user folder", layout.root.string(), false},
        {"the home folder, which holds it", layout.home.string(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(SetInstallValue(L"InstallLocation", row.location));
        EventWindow window;
        CUninstallService service(&window);
        service.init();
        EXPECT_EQ(service.installPath,
                  row.taken ? QString::fromStdString(row.location) : QString());
    }
    // The walks refuse a root by themselves.
    EXPECT_EQ(CUninstallService::calcDirSizeExcept(QStringLiteral("/"), {}), 0);
    EXPECT_EQ(CUninstallService::calcDirSizeExcept(Q(layout.base / "slash"), {}), 0);
}

TEST(UninstallServiceTest, RemovesNothingOutsideWhatItOwns) {
    halvorin_test::TempDir dir("uninstall-service");
    Layout layout(dir / "layout");
    // A link inside the install folder to a folder that is not the launcher's.
    const fs::path victim = layout.base / "Victim";
    ASSERT_TRUE(halvorin_test::WriteFile(victim / "keep.txt", "k"));
    fs::create_symlink(victim, layout.install / "linked");
    // A file that only a shortcut name with a way out of the desktop reaches.
    const fs::path outsideDesktop = layout.desktop.parent_path() / "victim.lnk";
    ASSERT_TRUE(halvorin_test::WriteFile(outsideDesktop, "v"));
    ASSERT_TRUE(halvorin_test::WriteFile(layout.home / "notes.txt", "n"));
    ASSERT_TRUE(halvorin_test::WriteFile(layout.base / "Programs" / "other.txt", "o"));
    // Game folders that hold the per-user folder or the install folder, a
    // relative one, shortcut names that leave the desktop, and a link inside
    // a game folder that goes.
    fs::create_symlink(victim, layout.outsideGame / "linked");
    layout.writeGameList({Layout::game(1, layout.home, "../victim"),
                          Layout::game(2, layout.base / "Programs", "..\\victim"),
                          Layout::game(3, "relative/game", "a/../../victim"),
                          Layout::game(4, layout.outsideGame, "Outside")});

    EventWindow window;
    Uninstall(true, true, window);
    // The refused games stay, and with them everything they hold: the
    // per-user folder (game 1) and the install folder (game 2).
    EXPECT_TRUE(fs::exists(layout.install / "Launcher.exe"));
    EXPECT_TRUE(fs::exists(layout.root / "log" / "nsis_log.txt"));
    EXPECT_FALSE(fs::exists(layout.outsideGame));
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_TRUE(fs::exists(outsideDesktop));
    EXPECT_TRUE(fs::exists(layout.home / "notes.txt"));
    EXPECT_TRUE(fs::exists(layout.base / "Programs" / "other.txt"));
}

// The per-user folder is walked only when it is a folder of its own: it is
// refused on the install location's grounds (the home folder, a folder that
// holds it, a link) and when it holds the install folder.
TEST(UninstallServiceTest, PerUserFolderThatIsNoFolderOfItsOwnIsRefused) {
    halvorin_test::TempDir dir("uninstall-service");
    const Layout layout(dir / "layout");
    const ScopedHome home(layout.home);
    ASSERT_TRUE(halvorin_test::WriteFile(layout.home / "notes.txt", "n"));
    fs::create_directory_symlink(layout.root, layout.base / "root-link");
    struct Row {
        const char* name;
        fs::path root;
        bool walked;
    };
    const Row rows[] = {
        {"its own folder", layout.root, true},
        {"the home folder", layout.home, false},
        {"a folder that holds the home folder", layout.base, false},
        {"a link to its own folder", layout.base / "root-link", false},
        {"a folder that holds the install folder", layout.base / "Programs", false},
    };
    const auto options = CLauncherApp::instance().getOptions();
    const int64_t launcherFiles = CUninstallService::calcDirSizeExcept(Q(layout.install), {});
    // The game list stays unless the games go.
    const int64_t userFiles =
        CUninstallService::calcDirSizeExcept(Q(layout.root), {Q(fs::canonical(layout.gameList))});
    ASSERT_GT(userFiles, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        options->rootDir = Q(row.root);
        EventWindow window;
        CUninstallService service(&window);
        service.init();
        ASSERT_FALSE(service.installPath.isEmpty());
        EXPECT_EQ(service.calcRemainingSize(), launcherFiles + (row.walked ? userFiles : 0));
    }

    // The user data goes, but not from a folder that holds the home folder.
    options->rootDir = Q(layout.base);
    EventWindow window;
    Uninstall(true, false, window);
    EXPECT_FALSE(fs::exists(layout.install / "Launcher.exe"));
    EXPECT_TRUE(fs::exists(layout.home / "notes.txt"));
    EXPECT_TRUE(fs::exists(layout.root / "log" / "nsis_log.txt"));
    EXPECT_TRUE(fs::exists(layout.library / "conf" / "settings.cfg"));
    EXPECT_TRUE(fs::exists(layout.listedGame / "game.exe"));
}

// A second thread swaps folders for links to a folder outside while each
// walk runs: the walk alone, several rounds, then every walk of one
// uninstall (the install folder, a game folder, the per-user folder). The
// outside folder stays whole.
TEST(UninstallServiceTest, WalksNeverFollowAFolderSwappedForALinkWhileTheyRun) {
    constexpr int kRounds = 3;
    constexpr int kFolders = 100;
    constexpr int kFiles = 3;
    constexpr size_t kVictimFiles = 10;
    halvorin_test::TempDir dir("uninstall-race");
    const fs::path base = fs::canonical(dir.path());
    const fs::path victim = base / "Victim";
    for (size_t i = 0; i < kVictimFiles; ++i) {
        ASSERT_TRUE(halvorin_test::WriteFile(victim / ("v" + std::to_string(i)), "v"));
    }
    const auto victimFiles = [&victim] {
        return std::distance(fs::directory_iterator(victim), fs::directory_iterator());
    };
    int swapped = 0;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path tree = base / ("walk" + std::to_string(round));
        halvorin_test::LinkSwapper swapper(halvorin_test::LayOutFolders(tree, kFolders, kFiles),
                                           kFiles, victim,
                                           base / ("moved" + std::to_string(round)));
        static_cast<void>(CUninstallService::removeDirExcept(Q(tree), {}));
        swapped += swapper.join();
        ASSERT_EQ(victimFiles(), static_cast<std::ptrdiff_t>(kVictimFiles)) << "round " << round;
    }

    const Layout layout(base / "layout");
    const ScopedHome home(layout.home);
    std::vector<std::unique_ptr<halvorin_test::LinkSwapper>> swappers;
    for (const fs::path& tree :
         {layout.install / "lib", layout.outsideGame / "data", layout.root / "cache"}) {
        swappers.push_back(std::make_unique<halvorin_test::LinkSwapper>(
            halvorin_test::LayOutFolders(tree, kFolders, kFiles), kFiles, victim,
            base / "moved" / tree.parent_path().filename()));
    }
    EventWindow window;
    Uninstall(true, true, window);
    for (const auto& swapper : swappers) {
        swapped += swapper->join();
    }
    EXPECT_EQ(victimFiles(), static_cast<std::ptrdiff_t>(kVictimFiles));
    EXPECT_GT(swapped, 0);
}

TEST(UninstallServiceTest, ProgressOfTheFilesLeft) {
    struct Row {
        int64_t total;
        int64_t remaining;
        int expected;
    };
    const Row rows[] = {
        {3000, 1000, 67},                 // 100 - 100000 / 3000, truncated
        {3000, 3000, 0},  {3000, 0, 99},  // 100 is the task's, once it has ended
        {3000, 4000, 0},                  // files that appeared meanwhile
        {0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.total) + "/" + std::to_string(row.remaining));
        EXPECT_EQ(CUninstallService::progressOf(row.total, row.remaining), row.expected);
    }
}

}  // namespace
