// The uninstall service on real folders and the stand-in registry: what each
// choice removes, what it never removes, and the progress it reports.
#include "UninstallService.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "UninstallLayout.h"
#include "WindowEvents.h"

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
    EXPECT_FALSE(fs::exists(layout.install));
    EXPECT_FALSE(fs::exists(layout.outsideGame));
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_TRUE(fs::exists(outsideDesktop));
    EXPECT_TRUE(fs::exists(layout.home / "notes.txt"));
    EXPECT_TRUE(fs::exists(layout.base / "Programs" / "other.txt"));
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
