// The uninstaller end to end: the script shows the uninstall window, the user
// uninstalls, the task removes the installed launcher and runs the script's
// "nsisUninstallEvent" on a worker, from which the script calls the exports
// and stops the application; the finished page follows only after that, and
// its exit button ends the process. Prepared installs, each in a sacrificial
// world of its own (the machine's system and Program Files folders, a home
// folder, folders outside), show what goes and what stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PluginRun.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "pulib/EncryptedFile.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "standin/machine.h"
#include "windows.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace e2e;
namespace fs = std::filesystem;

// The launcher's "InstallLocation" in its uninstall key.
bool SetInstallLocation(const std::string& location) {
    PULIB::CRegistry registry;
    const std::string key =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_" + ChannelName() + "_is1";
    return registry.SetValue(PULIB::Utf8ToWString(key), L"InstallLocation",
                             PULIB::Utf8ToWString(location), REG_SZ,
                             KEY_WOW64_64KEY) == ERROR_SUCCESS;
}

// The position of the first transcript line at or after `from` that is
// `line`; the transcript's size when there is none.
size_t Find(const std::vector<std::string>& transcript, const std::string& line, size_t from) {
    return std::find(transcript.begin() + static_cast<std::ptrdiff_t>(from), transcript.end(),
                     line) -
           transcript.begin();
}

TEST(UninstallTest, ScriptRunsOnAWorkerAndTheFinishedPageComesAfterIt) {
    standin::SetMachineSettingForTesting("ui_language", "0x0409");
    halvorin_test::TempDir dir("uninstall-test");
    const fs::path install = dir / "Programs" / "Launcher";
    ASSERT_TRUE(halvorin_test::WriteFile(install / "Launcher.exe", "x"));
    ASSERT_TRUE(halvorin_test::WriteFile(install / "1.0" / "TQR.exe", "x"));
    ASSERT_TRUE(SetInstallLocation(install.string()));

    const fs::path marker = dir / "script-ended";
    PluginRun::Options options("uninstall.nsi", {"MARKER=" + marker.string()});
    options.host = HALVORIN_UNINSTALL_USER;
    PluginRun run(dir / "run", options);
    ASSERT_TRUE(run.process().started());
    ASSERT_TRUE(run.finish()) << "the uninstaller did not end";
    EXPECT_EQ(run.exitCode(), 0) << run.errors();

    EXPECT_THAT(run.output(), HasSubstr("user: question [Are you sure you want to uninstall " +
                                        ProductName() + "?]"));
    EXPECT_THAT(run.output(), HasSubstr("user: finished page, script ended: yes"));
    EXPECT_THAT(
        run.details(),
        ElementsAre("init 0", "uninstall event", "path [" + install.string() + "]", "progress 0",
                    "update 0", "text BYE!", "exit event", "stop 0", "exit event"));
    // The uninstall function and the stop it asks for run on the worker; the
    // exit button's stop runs on the installer's thread.
    const std::vector<std::string> transcript = run.transcript();
    const size_t uninstall = Find(transcript, "callback begin OnUninstall thread=other", 0);
    const size_t workerExit = Find(transcript, "callback begin OnExit thread=other", uninstall);
    const size_t uninstallEnd = Find(transcript, "callback end OnUninstall", workerExit);
    EXPECT_LT(uninstallEnd, Find(transcript, "callback begin OnExit thread=main", uninstallEnd));

    EXPECT_FALSE(fs::exists(install));
    // The user data went with the default choice.
    EXPECT_FALSE(fs::exists(run.home() / "TQR" / ChannelName() / "alilog"));
}

// A data file at a path, written as the launcher writes it.
class DataFile : public PULIB::IEncryptedFile {
public:
    explicit DataFile(const fs::path& path) : path_(path.wstring()) {}
    std::wstring GetFilePath() override { return path_; }

private:
    std::wstring path_;
};

// A sacrificial world for one uninstall, below `folder`: a fresh machine
// (its Program Files with the launcher in "Launcher" and another vendor's
// program, its Windows and ProgramData folders), the home folder of the run
// with the user's files, and a folder outside everything. Paths are named
// "machine/..." and "world/..." (`folder`) in listings.
struct World {
    explicit World(const fs::path& folder)
        : dir(folder),
          machine(halvorin_test::FreshMachineFolder()),
          programFiles(machine / "Program Files"),
          launcher(programFiles / "Launcher"),
          home(folder / "run" / "home"),
          outside(folder / "outside") {
        for (const fs::path& file :
             {launcher / "Launcher.exe", launcher / "1.0" / "TQR.exe",
              programFiles / "Other Vendor" / "app.exe",
              machine / "Windows" / "System32" / "kernel32.dll",
              machine / "ProgramData" / "Vendor" / "state.dat", home / "notes.txt",
              home / ".config" / "app.ini", home / "Documents" / "letter.txt", outside / "keep.txt",
              outside / "conf" / "settings.cfg"}) {
            EXPECT_TRUE(halvorin_test::WriteFile(file, "x")) << file;
        }
    }

    // Every path below the world and the machine's system and Program Files
    // folders, links as themselves; not what the run itself writes (its
    // transcript, output and per-user folder, but for the games laid out in
    // the per-user folder's "games").
    std::set<std::string> listing() const {
        std::set<std::string> paths;
        const auto add = [&paths](const fs::path& root, const std::string& name) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
                 it.increment(ec)) {
                paths.insert(name + "/" + it->path().lexically_relative(root).string());
            }
        };
        add(dir, "world");
        for (const char* folder : {"Program Files", "Windows", "ProgramData"}) {
            add(machine / folder, std::string("machine/") + folder);
        }
        const std::string run = "world/run/";
        const std::string games = run + "home/TQR/" + ChannelName() + "/games";
        for (auto it = paths.begin(); it != paths.end();) {
            const bool written = it->rfind(run, 0) == 0 && it->rfind(run + "home", 0) != 0;
            const bool perUser = it->rfind(run + "home/TQR", 0) == 0 && it->rfind(games, 0) != 0;
            it = written || perUser ? paths.erase(it) : std::next(it);
        }
        return paths;
    }

    // Writes the game list into the per-user data folder.
    void writeGames(const std::vector<nlohmann::json>& games) const {
        const fs::path list = home / "TQR" / ChannelName() / "data" / "gameinfo.dat";
        fs::create_directories(list.parent_path());
        const nlohmann::json document = {{"gameInfos_", games}};
        EXPECT_TRUE(DataFile(list).WriteToFile(document.dump(), true));
    }

    // A file below the world or the machine by its listing name.
    fs::path operator[](const std::string& name) const {
        const size_t slash = name.find('/');
        const fs::path base = name.substr(0, slash) == "world" ? dir : machine;
        return base / name.substr(slash + 1);
    }

    fs::path dir;
    fs::path machine;
    fs::path programFiles;
    fs::path launcher;
    fs::path home;
    fs::path outside;
};

// One prepared install, by listing names (see World): what is laid out
// beside the world's own files, the installed games, the install location,
// what the user chooses, and what the uninstall must remove (with all below).
struct Install {
    const char* name;
    std::vector<std::string> files;  // a name ending in "/" is an empty folder
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::vector<std::string> games;                          // their folders
    std::string location;
    std::string plan;
    std::vector<std::string> removed;
};

// Plays each install's uninstall through the window and compares the paths
// left with those laid out, less the removed ones.
void UninstallEach(const halvorin_test::TempDir& dir, const std::vector<Install>& installs) {
    int index = 0;
    for (const Install& install : installs) {
        SCOPED_TRACE(install.name);
        const World world(dir / std::to_string(index++));
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        for (const std::string& file : install.files) {
            if (file.back() == '/') {
                fs::create_directories(world[file]);
            } else {
                ASSERT_TRUE(halvorin_test::WriteFile(world[file], "x"));
            }
        }
        for (const auto& [link, target] : install.links) {
            fs::create_directories(world[link].parent_path());
            fs::create_symlink(world[target], world[link]);
        }
        std::vector<nlohmann::json> games;
        for (const std::string& game : install.games) {
            games.push_back({{"gameId", games.size() + 1},
                             {"envId", "prod"},
                             {"installPath", world[game].string()},
                             {"linkName", "Game " + std::to_string(games.size())}});
        }
        world.writeGames(games);
        ASSERT_TRUE(SetInstallLocation(world[install.location].string()));
        const std::set<std::string> before = world.listing();

        PluginRun::Options options("uninstall.nsi", {"MARKER=" + (world.dir / "ended").string(),
                                                     "PAUSE=0", "PLAN=" + install.plan});
        options.host = HALVORIN_UNINSTALL_USER;
        PluginRun run(world.dir / "run", options);
        ASSERT_TRUE(run.finish()) << "the uninstaller did not end";
        EXPECT_EQ(run.exitCode(), 0) << run.errors();
        // A refused location keeps the script's uninstall function from running.
        EXPECT_THAT(run.output(), HasSubstr("user: finished page, script ended: "));

        std::set<std::string> expected;
        for (const std::string& path : before) {
            const bool removed = std::any_of(
                install.removed.begin(), install.removed.end(), [&path](const std::string& gone) {
                    return path == gone || path.rfind(gone + "/", 0) == 0;
                });
            if (!removed) {
                expected.insert(path);
            }
        }
        std::set<std::string> left;
        const std::set<std::string> after = world.listing();
        std::set_intersection(before.begin(), before.end(), after.begin(), after.end(),
                              std::inserter(left, left.begin()));
        EXPECT_THAT(left, ::testing::ContainerEq(expected));
    }
}

// The launcher's install folder, its files and the run's home folder.
const std::string kLauncher = "machine/Program Files/Launcher";
const std::vector<std::string> kLauncherFiles = {kLauncher + "/Launcher.exe", kLauncher + "/1.0"};
const std::string kHome = "world/run/home";

TEST(UninstallTest, RemovesTheLauncherAndTheChosenGamesAndKeepsWhatTheUserKeeps) {
    const std::string kept = kLauncher + "/games/Kept";
    // The per-user folder, whose "games" the listing shows.
    const std::string user = kHome + "/TQR/" + ChannelName();
    // Another folder where letter case counts; one and the same where it does not.
    const std::string lookAlike = "machine/Program Files/launcher";
    const std::vector<Install> installs = {
        {"a kept game below a hidden folder",
         {kLauncher + "/.games/Kept/game.exe", kLauncher + "/.games/Kept/save/slot1.sav"},
         {},
         {kLauncher + "/.games/Kept"},
         kLauncher,
         "",
         kLauncherFiles},
        {"a kept game with only hidden files",
         {kept + "/.game.exe", kept + "/.save/slot1.sav"},
         {},
         {kept},
         kLauncher,
         "",
         kLauncherFiles},
        {"a kept empty game folder", {kept + "/"}, {}, {kept}, kLauncher, "", kLauncherFiles},
        {"a kept game listed in other letter case",
         {kept + "/game.exe"},
         {},
         {kLauncher + "/GAMES/kept"},
         kLauncher,
         "",
         kLauncherFiles},
        {"a game beside a folder that only looks like the install folder",
         {lookAlike + "/Game/game.exe", lookAlike + "/conf/c.cfg"},
         {},
         {lookAlike + "/Game"},
         kLauncher,
         "delete-games",
         {kLauncher, lookAlike + "/Game"}},
        {"a game inside the install folder with its conf",
         {kLauncher + "/games/Inside/game.exe", kLauncher + "/games/conf/c.cfg"},
         {},
         {kLauncher + "/games/Inside"},
         kLauncher,
         "delete-games",
         {kLauncher}},
        {"a game in the home folder beside the user's conf",
         {kHome + "/MyGame/game.exe", kHome + "/MyGame/data/a.pak", kHome + "/conf/user.cfg"},
         {},
         {kHome + "/MyGame"},
         kLauncher,
         "delete-games",
         {kLauncher, kHome + "/MyGame"}},
        {"games listed through links",
         {"world/outside/Real/game.exe"},
         {{kLauncher + "/games/Linked", "world/outside/Real"},
          {kHome + "/GameLink", "world/outside/Real"}},
         {kLauncher + "/games/Linked", kHome + "/GameLink"},
         kLauncher,
         "delete-games",
         {kLauncher, kHome + "/GameLink"}},
        {"links inside the install folder, which is named with a separator after it",
         {kLauncher + "/.cache/"},
         {{kLauncher + "/home", kHome},
          {kLauncher + "/outside", "world/outside"},
          {kLauncher + "/1.0/system", "machine/Windows"},
          {kLauncher + "/keep.txt", "world/outside/keep.txt"},
          {kLauncher + "/.cache/hidden", "world/outside"}},
         {},
         kLauncher + "/",
         "",
         {kLauncher}},
        // A kept game is kept under every name that reaches it: its files
        // stay where its link leads, in the install or the per-user folder.
        {"a kept game listed through a link into the install folder",
         {kLauncher + "/games/Real/game.exe", kLauncher + "/games/Real/save.dat"},
         {{"world/outside/GameLink", kLauncher + "/games/Real"}},
         {"world/outside/GameLink"},
         kLauncher,
         "",
         kLauncherFiles},
        {"a kept game listed through a link into the per-user folder",
         {user + "/games/Real/game.exe", user + "/games/Real/save.dat"},
         {{"world/outside/GameLink", user + "/games/Real"}},
         {"world/outside/GameLink"},
         kLauncher,
         "",
         {kLauncher}},
        // Nothing in a kept game's folder goes, not even the launcher.
        {"a kept game at the install folder itself", {}, {}, {kLauncher}, kLauncher, "", {}},
        {"a game whose folder holds the install folder, which the games' removal refuses",
         {"world/outside/Launcher/Launcher.exe", "world/outside/Launcher/1.0/TQR.exe"},
         {},
         {"world/outside"},
         "world/outside/Launcher",
         "delete-games",
         {}},
    };
    halvorin_test::TempDir dir("uninstall-kept");
    UninstallEach(dir, installs);
}

TEST(UninstallTest, RefusedInstallLocationsLoseNothing) {
    const std::vector<std::pair<std::string, std::string>> link = {{"world/link", kLauncher}};
    const std::vector<Install> installs = {
        {"the Program Files folder", {}, {}, {}, "machine/Program Files", "", {}},
        {"a link", {}, link, {}, "world/link", "", {}},
        {"a link with a separator after it", {}, link, {}, "world/link/", "", {}},
        {"a way through \"..\"", {}, {}, {}, kLauncher + "/../Other Vendor", "", {}},
        {"the system folder", {}, {}, {}, "machine/Windows/System32", "", {}},
        {"a folder that holds the system folder", {}, {}, {}, "machine/Windows", "", {}},
        {"the program data folder", {}, {}, {}, "machine/ProgramData", "", {}},
        {"the home folder", {}, {}, {}, kHome, "", {}},
        {"a profile folder", {}, {}, {}, kHome + "/Documents", "", {}},
        {"a folder that holds the home folder", {}, {}, {}, "world/run", "", {}},
    };
    halvorin_test::TempDir dir("uninstall-refused");
    UninstallEach(dir, installs);
}

// A window manager's close (Alt+F4, the title bar's close, a session that
// ends) takes the close button's way on each page: it closes the confirm and
// finished pages, and it is ignored while the uninstall runs, which goes on
// to its end.
TEST(UninstallTest, WindowManagerCloseFollowsTheCloseRulesOfThePage) {
    standin::SetMachineSettingForTesting("ui_language", "0x0409");
    halvorin_test::TempDir dir("uninstall-close");
    struct Row {
        const char* name;
        int page;
        const char* closeEvent;  // what the close event did to the window
        bool removed;            // the launcher's files
    };
    const Row rows[] = {
        {"confirm page: closes", 0, "closed", false},
        {"uninstalling page: ignored", 1, "stays", true},
        {"finished page: closes", 2, "closed", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / std::to_string(row.page);
        const fs::path install = folder / "Launcher";
        ASSERT_TRUE(halvorin_test::WriteFile(install / "Launcher.exe", "x"));
        ASSERT_TRUE(SetInstallLocation(install.string()));
        const fs::path marker = folder / "script-ended";
        PluginRun::Options options("uninstall.nsi", {"MARKER=" + marker.string(),
                                                     "PLAN=close-on=" + std::to_string(row.page)});
        options.host = HALVORIN_UNINSTALL_USER;
        PluginRun run(folder / "run", options);
        ASSERT_TRUE(run.finish()) << "the uninstaller did not end";
        EXPECT_EQ(run.exitCode(), 0) << run.errors();
        EXPECT_THAT(run.output(),
                    HasSubstr("user: close event on page " + std::to_string(row.page) +
                              ": window " + row.closeEvent));
        EXPECT_EQ(fs::exists(install / "Launcher.exe"), !row.removed);
        if (row.removed) {
            // Only the script's end closes the uninstalling page.
            EXPECT_TRUE(fs::exists(marker));
            EXPECT_THAT(run.details(),
                        ElementsAre("init 0", "uninstall event", "path [" + install.string() + "]",
                                    "progress 0", "update 0", "text BYE!", "exit event", "stop 0",
                                    "exit event"));
        } else {
            EXPECT_THAT(run.details(), ElementsAre("init 0", "exit event"));
        }
    }
}

}  // namespace
