// The install service in process: the mode from the installed copy, the
// install folder and its checks, the progress tick and the finishing steps.
#include "InstallService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "InstallTestSupport.h"
#include "datamgr/GameEnvConfigMgr.h"
#include "datamgr/GidMgr.h"
#include "filelog/Leaf.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "timber_test/RecordingTree.h"

namespace {

using namespace install_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using timber_test::RecordingTree;

class InstallServiceTest : public ::testing::Test {
protected:
    // Every test starts from a type-0 run whose per-user folder lies in this test's own temporary
    // folder. The options stay shared, so a test can change type, versionCode or the start-up
    // values before it makes a service.
    void SetUp() override { options_ = ConfigureRun(0, dir_ / "root"); }

    // A service for a window of its own, with the install folder `folder`
    // (as chosen, so the product's folder name is appended).
    std::unique_ptr<CInstallService> makeService(const QString& folder = QString()) {
        // The service posts to window_, which keeps each event it receives. Those events arrive
        // only once sendPostedEvents runs for the window.
        auto service = std::make_unique<CInstallService>(&window_);
        if (!folder.isEmpty()) {
            // The returned path is dropped. installPath() afterwards gives the folder with the
            // product's folder appended, for example "<temp>/games/Cindrath Launcher".
            service->selectInstallPath(folder, false);
        }
        return service;
    }

    // A path under this test's temporary folder, as a QString, for example "<temp>/games".
    QString folder(const std::string& name) const {
        return QString::fromStdString((dir_ / name).string());
    }

    halvorin_test::TempDir dir_{"install-service-test"};
    std::shared_ptr<tagOptions> options_;
    RecordingWindow window_;
};

// Traced through the rows: a registry location whose folder is gone counts as no copy (Fresh). The
// installed code 1002 equal to the 1002 to install gives Recover, and 1001 gives Upgrade. A
// missing code or a code of 0 also gives Upgrade. Installing with versionCode -1 over code 1 gives
// Recover. Type 1 gives SilentUpdate even over the older code 1.
TEST_F(InstallServiceTest, ModeComesFromTheInstalledCopy) {
    struct Row {
        const char* name;
        bool location;                     // an "InstallLocation" value
        bool locationExists;               // ... naming a folder that exists
        std::optional<DWORD> versionCode;  // the installed "VersionCode"
        int32_t type;
        int64_t versionCodeToInstall;
        int expected;
    };
    const Row rows[] = {
        {"no installed copy", false, false, std::nullopt, 0, 1002, CInstallService::Fresh},
        {"deleted folder", true, false, 1002u, 0, 1002, CInstallService::Fresh},
        {"same version", true, true, 1002u, 0, 1002, CInstallService::Recover},
        {"newer installed", true, true, 2000u, 2, 1002, CInstallService::Recover},
        {"older installed", true, true, 1001u, 0, 1002, CInstallService::Upgrade},
        {"no version code", true, true, std::nullopt, 0, 1002, CInstallService::Upgrade},
        {"version code 0", true, true, 0u, 0, 1002, CInstallService::Upgrade},
        {"the default version code -1", true, true, 1u, 0, -1, CInstallService::Recover},
        {"silent update", true, true, 1u, 1, 1002, CInstallService::SilentUpdate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Runs at the start of every row, before that row writes any registry value.
        halvorin_test::FreshMachineFolder();
        // The row name goes into the folder name, so each row's installed folder differs, for
        // example "installed-same version".
        const QString installed = folder(std::string("installed-") + row.name);
        if (row.locationExists) {
            ASSERT_TRUE(QDir().mkpath(installed));
        }
        if (row.location) {
            SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"InstallLocation",
                      installed.toStdWString());
        }
        if (row.versionCode) {
            SetDword(HKEY_LOCAL_MACHINE, kInstallKey, L"VersionCode", *row.versionCode);
        }
        options_->type = row.type;
        options_->versionCode = row.versionCodeToInstall;

        const auto service = makeService();
        EXPECT_EQ(service->installMode(), row.expected);
        // Only Fresh falls back to the default folder. Every other mode keeps the registry's
        // InstallLocation as it stands, without the product's folder appended.
        EXPECT_EQ(service->installPath(),
                  row.expected == CInstallService::Fresh ? DefaultInstallPath() : installed);
    }
}

// Here VersionCode is a string value, not a DWORD. The expected Upgrade matches the "no version
// code" row, although 5000 above 1002 would otherwise give Recover.
TEST_F(InstallServiceTest, VersionCodeOfAnotherTypeCountsAsNone) {
    const QString installed = folder("installed");
    ASSERT_TRUE(QDir().mkpath(installed));
    SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"InstallLocation", installed.toStdWString());
    SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"VersionCode", L"5000");
    EXPECT_EQ(makeService()->installMode(), CInstallService::Upgrade);
}

// The product's folder is appended unless the chosen path already ends with it in exactly that
// letter case. A rejected choice leaves the default folder and posts one notice, and an empty
// choice leaves it silently.
TEST_F(InstallServiceTest, ChosenFolderGetsTheProductFolder) {
    const QString base = folder("games");
    struct Row {
        const char* name;
        QString chosen;
        QString expected;    // the install folder afterwards
        const char* notice;  // the content of the posted notice, or null
    };
    const QString start = DefaultInstallPath();
    // Sized so that base, "/", the x's, "/" and the 17-character "Cindrath Launcher" total exactly
    // 180. That means 180 - base.size() - 19 x's. The length limit applies to the path after the
    // product folder is appended.
    const QString longBase = base + QStringLiteral("/") +
                             QString(180 - base.size() - 1 - kAppName.size() - 1, QLatin1Char('x'));
    const Row rows[] = {
        {"nothing typed", QString(), start, nullptr},
        {"a folder", base, base + QStringLiteral("/") + kAppName, nullptr},
        {"the product's folder", base + QStringLiteral("/") + kAppName,
         base + QStringLiteral("/") + kAppName, nullptr},
        {"letter case matters", base + QStringLiteral("/cindrath launcher"),
         base + QStringLiteral("/cindrath launcher/") + kAppName, nullptr},
        {"no drive", QStringLiteral("games"), start, "DISK_SPACE_NOT_EXIST"},
        {"180 characters", longBase, longBase + QStringLiteral("/") + kAppName, nullptr},
        {"181 characters", longBase + QStringLiteral("y"), start, "GAME_INSTALL_PATH_TOO_LONG"},
    };
    // Guards the arithmetic above: with one more character ("y"), the 181-character row must be
    // refused.
    ASSERT_EQ((longBase + QStringLiteral("/") + kAppName).size(), 180);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // window_ is shared by all rows, so the previous row's notice is cleared first.
        window_.events.clear();
        const auto service = makeService();
        EXPECT_EQ(service->selectInstallPath(row.chosen, false), row.expected);
        EXPECT_EQ(service->installPath(), row.expected);
        // Posted events are delivered only here, so the checks below see everything the selection
        // posted.
        QCoreApplication::sendPostedEvents(&window_, 0);
        if (row.notice == nullptr) {
            EXPECT_TRUE(window_.events.empty());
            continue;
        }
        ASSERT_EQ(window_.events.size(), 1u);
        const Posted& box = window_.events.front();
        // A notice is a message box with the hint title and a single confirm button in the second
        // slot. It has no close button and no retry-install action.
        EXPECT_EQ(box.type, CShowMsgBoxEvent::kType);
        EXPECT_EQ(box.title, QStringLiteral("INSTALL_MSGBOX_HINT"));
        EXPECT_EQ(box.content, QString::fromLatin1(row.notice));
        EXPECT_TRUE(box.firstButtonText.isEmpty());
        EXPECT_EQ(box.secondButtonText, QStringLiteral("INSTALL_MSGBOX_CONFIRM"));
        EXPECT_FALSE(box.showCloseButton);
        EXPECT_FALSE(box.retryIsInstall);
    }
}

// 314572800 is 300 × 1024 × 1024. Free space equal to the need fails and logs both numbers, and
// one byte more passes, so the check is strictly greater than.
TEST_F(InstallServiceTest, FreeSpaceMustExceed300MiB) {
    const auto log = RecordingTree::plantAlone();
    const auto service = makeService(folder("games"));
    standin::SetMachineSettingForTesting("free_space", "314572800");
    EXPECT_FALSE(service->checkDiskSpaceIsEnough());
    EXPECT_TRUE(
        log->has(timber::Error, "disk space is not enough. need: 314572800, available: 314572800"));
    standin::SetMachineSettingForTesting("free_space", "314572801");
    EXPECT_TRUE(service->checkDiskSpaceIsEnough());
}

// The launcher is looked for as <install folder>/<LauncherVersion>/TQR.exe. Each check in turn
// fails on a missing version value, a missing program, or a program that exists but is not
// running.
TEST_F(InstallServiceTest, LauncherRunsOnlyFromTheInstalledVersionFolder) {
    const auto service = makeService(folder("games"));
    const std::filesystem::path versionFolder =
        std::filesystem::path(service->installPath().toStdString()) / "2.0";
    const std::filesystem::path program = versionFolder / "TQR.exe";
    EXPECT_FALSE(service->isLauncherRunning()) << "no launcher version";

    SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"LauncherVersion", L"2.0");
    EXPECT_FALSE(service->isLauncherRunning()) << "no program";

    std::filesystem::create_directories(versionFolder);
    // A copy of sleep gives a program under that exact path that stays alive while it is started
    // with 60.
    std::filesystem::copy_file("/bin/sleep", program);
    EXPECT_FALSE(service->isLauncherRunning()) << "not running";

    halvorin_test::ChildProcess::Options child;
    child.arguments = {program.string(), "60"};
    halvorin_test::ChildProcess running(child);
    ASSERT_TRUE(running.started());
    // Polled with WaitFor, since the child process may show up only after a delay.
    EXPECT_TRUE(halvorin_test::WaitFor([&] { return service->isLauncherRunning(); }));
}

TEST_F(InstallServiceTest, TickRaisesByOneAndShowsTheFinishPageAfter100) {
    const auto service = makeService(folder("games"));
    const std::filesystem::path install = service->installPath().toStdString();
    std::filesystem::create_directories(install);
    ASSERT_TRUE(halvorin_test::WriteFile(install / "Launcher.exe", "launcher"));
    // Run type 0 without an installer script: only the timer moves the bar.
    service->install();
    // The tick timer is a child of the window passed to the service, so it is found there.
    auto* timer = window_.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_EQ(service->progress(), 0);

    // progress() hands out a writable reference, so the bar can be set near its end without 98
    // real ticks.
    service->progress() = 98;
    for (int tick = 0; tick < 3; ++tick) {
        // The timeout handler is called directly, not through the 500 ms timer. The three calls
        // yield exactly progress 99, progress 100 and the finish page, in that order, and leave
        // the timer stopped.
        service->onInstallTimeout();
    }
    QCoreApplication::sendPostedEvents(&window_, 0);
    EXPECT_THAT(window_.types(),
                ElementsAre(CUpdateInstallProgressEvent::kType, CUpdateInstallProgressEvent::kType,
                            CShowInstallFinishPageEvent::kType));
    EXPECT_EQ(window_.events[0].value, 99);
    EXPECT_EQ(window_.events[1].value, 100);
    EXPECT_FALSE(timer->isActive());

    // A second install restarts from 0 with the same timer.
    service->install();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(service->progress(), 0);
    EXPECT_EQ(window_.findChildren<QTimer*>().size(), 1);

    // The window closes: the timer goes.
    service->cleanup();
    EXPECT_EQ(window_.findChild<QTimer*>(), nullptr);
}

// The value is named TQR_cindrath_pc under the current user's Run key. It holds the quoted
// launcher path with backslashes followed by --autorun, for example "\"<install>\\Launcher.exe\"
// --autorun".
TEST_F(InstallServiceTest, AutoRunValueHoldsTheQuotedLauncher) {
    const auto service = makeService(folder("games"));
    service->setAutoRun(true);
    bool found = false;
    const std::wstring value = GetString(HKEY_CURRENT_USER, kRunKey, L"TQR_cindrath_pc", &found);
    ASSERT_TRUE(found);
    QString expected = service->installPath() + QStringLiteral("/Launcher.exe");
    // installPath() uses '/', while the stored value is expected with '\\'.
    expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(QString::fromStdWString(value), QStringLiteral("\"%1\" --autorun").arg(expected));

    service->setAutoRun(false);
    GetString(HKEY_CURRENT_USER, kRunKey, L"TQR_cindrath_pc", &found);
    EXPECT_FALSE(found);
    // Called again after the value is gone; the test only requires the call to return.
    service->setAutoRun(false);  // nothing to delete
}

// The rows show that the "gid" value is written only when gid is non-empty. gid.dat is written
// when any of gid, game id or sub channel is non-empty. createGidFile returns true in every row,
// including "nothing".
TEST_F(InstallServiceTest, GidFileAndValueFollowTheStartUpValues) {
    struct Row {
        const char* name;
        const char* gid;
        const char* gameId;
        const char* subChannel;
        bool value;  // the "gid" registry value
        bool file;   // gid.dat
    };
    const Row rows[] = {
        {"gid from the script", "g1", "123", "", true, true},
        {"game id only", "", "123", "", false, true},
        {"sub channel only", "", "", "sub", false, true},
        {"nothing", "", "", "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        halvorin_test::FreshMachineFolder();
        options_->gid = QString::fromLatin1(row.gid);
        options_->gameId = QString::fromLatin1(row.gameId);
        options_->subChannelName = QString::fromLatin1(row.subChannel);
        // The CGidMgr singleton gets the same three values as the options before the service is
        // made.
        ASSERT_TRUE(PULIB::CSingleSingleton<CGidMgr>::getInstance().setConfig(
            options_->subChannelName.toStdWString(), options_->gameId.toStdWString(),
            options_->gid.toStdWString(), 1002));
        const auto service = makeService(folder(row.name));
        // The install folder must exist, since gid.dat is expected inside it.
        ASSERT_TRUE(QDir().mkpath(service->installPath()));

        EXPECT_TRUE(service->createGidFile());
        bool found = false;
        const std::wstring gid = GetString(HKEY_CURRENT_USER, kChannelKey, L"gid", &found);
        EXPECT_EQ(found, row.value);
        if (row.value) {
            EXPECT_EQ(gid, L"g1");
        }
        EXPECT_EQ(QFileInfo::exists(service->installPath() + QStringLiteral("/gid.dat")), row.file);
    }
}

// The file is "<gameId>_conf.dat", so game id 1001 gives 1001_conf.dat.
TEST_F(InstallServiceTest, GameConfigFileIsNamedByTheGameId) {
    auto& config = PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance();
    const auto service = makeService(folder("games"));
    ASSERT_TRUE(QDir().mkpath(service->installPath()));

    ASSERT_TRUE(config.setConfig(L"env1", L"1001", L"cindrath_pc", L"[1001]"));
    EXPECT_TRUE(service->createGameConfigFile());
    EXPECT_TRUE(QFileInfo::exists(service->installPath() + QStringLiteral("/1001_conf.dat")));

    // A game id of 0 is set straight on the singleton. The second call then returns true, logs
    // "gameId is invalid" and writes no 0_conf.dat.
    config.gameId_ = 0;
    // Planted only after the first write, so the recorded log covers the second call.
    const auto log = RecordingTree::plantAlone();
    // No game: no file, and no failure.
    EXPECT_TRUE(service->createGameConfigFile());
    EXPECT_TRUE(QFileInfo::exists(service->installPath() + QStringLiteral("/1001_conf.dat")));
    EXPECT_FALSE(QFileInfo::exists(service->installPath() + QStringLiteral("/0_conf.dat")));
    EXPECT_TRUE(log->has(timber::Error, "gameId is invalid"));
}

// A folder standing at gid.dat, at 1001_conf.dat or at gid.dat.tmp makes completeInstall fail. In
// every failing row, the configuration-file row included, the "gid" registry value stays
// unwritten.
TEST_F(InstallServiceTest, DataFileThatCannotBeWrittenFailsTheInstall) {
    struct Row {
        const char* name;
        const char* blocked;  // a folder stands at this name in the install folder
        bool gidValue;        // the "gid" registry value is written
        std::string logged;   // after "write <install folder>/"
    };
    const Row rows[] = {
        {"a folder at gid.dat", "gid.dat", false,
         "gid.dat failed: a folder stands at that path"},
        {"a folder at the configuration file", "1001_conf.dat", false,
         "1001_conf.dat failed: a folder stands at that path"},
        {"a folder at gid.dat's temporary file", "gid.dat.tmp", false,
         "gid.dat failed: a folder stands at its temporary file's path"},
        {"nothing in the way", nullptr, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        halvorin_test::FreshMachineFolder();
        options_->gid = QStringLiteral("g1");
        options_->gameId = QStringLiteral("1001");
        ASSERT_TRUE(PULIB::CSingleSingleton<CGidMgr>::getInstance().setConfig(
            L"", L"1001", L"g1", 1002));
        ASSERT_TRUE(PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance().setConfig(
            L"env1", L"1001", L"cindrath_pc", L"[1001]"));
        const auto service = makeService(folder(row.name));
        const std::filesystem::path install = service->installPath().toStdString();
        std::filesystem::create_directories(install);
        ASSERT_TRUE(halvorin_test::WriteFile(install / "Launcher.exe", "launcher"));
        if (row.blocked != nullptr) {
            std::filesystem::create_directories(install / row.blocked);
        }
        const auto log = RecordingTree::plantAlone();
        window_.events.clear();

        // True only in the row where nothing is blocked.
        EXPECT_EQ(service->completeInstall(), row.blocked == nullptr);
        bool found = false;
        GetString(HKEY_CURRENT_USER, kChannelKey, L"gid", &found);
        EXPECT_EQ(found, row.gidValue);
        QCoreApplication::sendPostedEvents(&window_, 0);
        if (row.blocked == nullptr) {
            EXPECT_TRUE(window_.events.empty());
            continue;
        }
        // The path and what stands in the way; then the install-failed box.
        EXPECT_TRUE(log->has(timber::Error, "write " + (install / row.logged).string()));
        ASSERT_EQ(window_.events.size(), 1u);
        // The failure box differs from a selection notice: its second button is RETRY and retrying
        // means installing again.
        EXPECT_EQ(window_.events[0].content, QStringLiteral("INSTALL_FAILED_TIPS"));
        EXPECT_EQ(window_.events[0].secondButtonText, QStringLiteral("RETRY"));
        EXPECT_TRUE(window_.events[0].retryIsInstall);
    }
}

TEST_F(InstallServiceTest, StartLauncherWaitsForTheLauncherToEnd) {
    const auto log = RecordingTree::plantAlone();
    const auto service = makeService(folder("games"));
    const std::filesystem::path install = service->installPath().toStdString();
    std::filesystem::create_directories(install);

    // No launcher: the shell's "file not found".
    service->startLauncher();
    EXPECT_TRUE(log->has(timber::Error, "open launcher failed. code: 2"));

    // HALVORIN_FAKE_LAUNCHER appends to launcher-runs.log in the folder it runs in.
    std::filesystem::copy_file(HALVORIN_FAKE_LAUNCHER, install / "Launcher.exe");
    service->startLauncher();
    // Back only once the launcher has ended: its record is complete.
    EXPECT_THAT(halvorin_test::ReadFile(install / "launcher-runs.log"),
                HasSubstr("started cwd=" + install.string() + " args=\n"));
}

}  // namespace
