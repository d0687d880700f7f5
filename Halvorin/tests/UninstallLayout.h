// The installed launcher as the uninstall tests lay it out on disk and in the
// stand-in registry.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "DataFileTool.h"
#include "LauncherApp.h"
#include "datamgr/GameDataMgr.h"
#include "datamgr/LauncherInitMgr.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "pulib/Registry.h"
#include "windows.h"

namespace uninstall_test {

namespace fs = std::filesystem;

constexpr char kChannel[] = "test_channel";
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_test_channel_is1";

// A text value of the launcher's uninstall key (HKLM, 64-bit view).
inline bool SetInstallValue(const wchar_t* name, const std::string& value) {
    PULIB::CRegistry registry;
    return registry.SetValue(kUninstallKey, name, QString::fromStdString(value).toStdWString(),
                             REG_SZ, KEY_WOW64_64KEY) == ERROR_SUCCESS;
}

inline QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// The user's home folder (HOME, which the profile folders and
// QDir::homePath follow) set to a folder of the test for the life of the
// object, so that no uninstall of a test can reach the real one.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& home) : old_(qgetenv("HOME")) {
        fs::create_directories(home);
        qputenv("HOME", QByteArray::fromStdString(home.string()));
    }
    ~ScopedHome() { qputenv("HOME", old_); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray old_;
};

// Runs the Qt events until the condition holds; false after a minute.
inline bool RunEventsUntil(const std::function<bool()>& condition) {
    return halvorin_test::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        },
        std::chrono::seconds(60));
}

// Below `base`:
//   Programs/Launcher/            the install folder (uninstall key)
//     Launcher.exe, 1.0/TQR.exe, 1.0/lib/x.dll
//     games/Inside/               an installed game inside it
//   Library/conf/settings.cfg     the games' shared configuration
//   Library/Outside/              an installed game outside it
//   Elsewhere/Listed/             a listed game that is not installed
//   home/TQR/test_channel/        the per-user root folder
//     data/gameinfo.dat, log/nsis_log.txt, cache/c.bin
//     games/InRoot/               an installed game inside it
// and on the common desktop Inside.lnk, Outside.lnk, InRoot.lnk and
// Listed.lnk. The application's options and init file values point there.
struct Layout {
    explicit Layout(const fs::path& folder)
        : base(folder),
          install(base / "Programs" / "Launcher"),
          insideGame(install / "games" / "Inside"),
          library(base / "Library"),
          outsideGame(library / "Outside"),
          listedGame(base / "Elsewhere" / "Listed"),
          home(base / "home"),
          root(home / "TQR" / kChannel),
          gameList(root / "data" / "gameinfo.dat"),
          rootGame(root / "games" / "InRoot"),
          desktop(CLauncherApp::commonDesktopFolder().toStdString()) {
        CLauncherInitMgr::getInstance().channel_name = kChannel;
        const auto options = CLauncherApp::instance().getOptions();
        options->rootDir = Q(root);
        options->dataDir = Q(root / "data");

        for (const fs::path& file :
             {install / "Launcher.exe", install / "1.0" / "TQR.exe", install / "1.0/lib/x.dll",
              insideGame / "game.exe", insideGame / "sub" / "d.pak", library / "conf/settings.cfg",
              outsideGame / "game.exe", outsideGame / "data" / "a.pak", listedGame / "game.exe",
              root / "log" / "nsis_log.txt", root / "cache" / "c.bin", rootGame / "game.exe"}) {
            EXPECT_TRUE(halvorin_test::WriteFile(file, "x")) << file;
        }
        EXPECT_TRUE(SetInstallValue(L"InstallLocation", install.string()));
        writeGameList({game(1, insideGame, "Inside"), game(2, outsideGame, "Outside"),
                       game(3, rootGame, "InRoot"), game(0, listedGame, "Listed")});
        for (const char* name : {"Inside.lnk", "Outside.lnk", "InRoot.lnk", "Listed.lnk"}) {
            EXPECT_TRUE(halvorin_test::WriteFile(desktop / name, "L"));
        }
    }

    // A game of the list; id 0 is a game that is not installed.
    static nlohmann::json game(int64_t id, const fs::path& folder, const std::string& linkName) {
        return {{"gameId", id},
                {"envId", "prod"},
                {"installPath", folder.string()},
                {"linkName", linkName}};
    }

    // Replaces the game list (enciphered, as the launcher writes it).
    void writeGameList(const nlohmann::json& games) {
        CGameDataMgr::getInstance().gameInfos_.clear();
        fs::create_directories(gameList.parent_path());
        EXPECT_TRUE(halvorin_app_test::PathFile(gameList).WriteToFile(
            nlohmann::json{{"gameInfos_", games}}.dump(), true));
    }

    fs::path base;
    fs::path install;
    fs::path insideGame;
    fs::path library;
    fs::path outsideGame;
    fs::path listedGame;
    fs::path home;
    fs::path root;
    fs::path gameList;
    fs::path rootGame;
    fs::path desktop;
};

}  // namespace uninstall_test
