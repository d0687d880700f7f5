// The installer's three run modes, played by nsis-host with HalvorinDriver as
// the user of the window: the online install against a package server on
// loopback (also through the package-list API, closed during its download,
// with a slow or failing package, and with lists it cannot use), the
// script-driven install (also with its analytics events reaching a log service
// on loopback through a credential service there), and the silent update,
// with and without the install window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "PackageServer.h"
#include "PluginRun.h"
#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "pulib/Registry.h"
#include "pulib/SystemUtil.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "tqo_test/CredentialService.h"
#include "windows.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;
using namespace e2e;

const char kPackageName[] = "Cindrath Launcher Setup.exe";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kChannelKey[] = L"SOFTWARE\\Microsoft\\orsand\\cindrath_pc";
const wchar_t kInstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_cindrath_pc_is1";

// A user who leaves after a failure: accepts the agreement, answers the
// failure box with its first button (back to the main page), closes the
// window there and confirms.
const char kLeaveAfterFailure[] = "PLAN=install answer=second,first,second close-on=0";
// What the failure boxes say (the English texts).
const char kInstallFailed[] = "| Installation failed.";
const char kDownloadFailed[] = "| Download failed.";

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A value of HKCU in the 64-bit view; `found` tells whether it exists.
std::wstring UserValue(const std::wstring& key, const std::wstring& name, bool& found) {
    PULIB::CRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    std::wstring value;
    DWORD type = 0;
    found = registry.GetStringValue(key, name, value, type, KEY_READ | KEY_WOW64_64KEY) ==
            ERROR_SUCCESS;
    return value;
}

size_t Count(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

// The progress values that reached the caller's window, in order.
std::vector<int32_t> Progress(const standin::CallerWindow& caller) {
    std::vector<int32_t> values;
    for (const standin::ReceivedMessage& message : caller.messagesForTesting()) {
        if (message.message == WM_COPYDATA && message.copyDataTag == 1 &&
            message.copyData.size() == sizeof(int32_t)) {
            int32_t value = 0;
            std::memcpy(&value, message.copyData.data(), sizeof(value));
            values.push_back(value);
        }
    }
    return values;
}

class InstallRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        ASSERT_NE(caller_.hwnd(), nullptr);
    }

    // A row of a table: a machine of its own and a folder of its own for the
    // run.
    void freshRun(const std::string& name) {
        halvorin_test::FreshMachineFolder();
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        runDir_ = dir_ / name;
        environment_.clear();
    }
    void TearDown() override { ::unsetenv("HALVORIN_SERVICE_TABLES"); }

    // The package server, and the installer pointed at it; with an app-API
    // host, also every environment's and region's SDK server.
    void serve(halvorin_fakes::PackageServer::Options options = {},
               const std::string& appApiHost = std::string()) {
        options.package = HALVORIN_FAKE_PACKAGE;
        server_ = std::make_unique<halvorin_fakes::PackageServer>(options);
        ASSERT_FALSE(server_->origin().empty());
        nlohmann::json tables = nlohmann::json::parse(server_->serviceTablesJson());
        if (!appApiHost.empty()) {
            for (const char* environment : {"dev", "uat", "prod"}) {
                for (const char* region : {"cn", "global", "cindrath"}) {
                    tables["serverHostTable"][environment][region] = {appApiHost};
                }
            }
        }
        ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "tables.json", tables.dump()));
        ::setenv("HALVORIN_SERVICE_TABLES", (dir_ / "tables.json").c_str(), 1);
    }

    // Starts a script with the driver beside the plug-in; its driver log goes
    // to driverLog().
    std::unique_ptr<PluginRun> start(const std::string& script, std::vector<std::string> defines,
                                     const std::filesystem::path& host = HALVORIN_NSIS_HOST) {
        defines.push_back("OUT=" + (runDir_ / "driver").string());
        defines.push_back("HWND=" + std::to_string(reinterpret_cast<uintptr_t>(caller_.hwnd())));
        PluginRun::Options options{script, defines};
        options.plugins = kDrivenPlugins;
        options.host = host;
        options.environment = environment_;
        auto run = std::make_unique<PluginRun>(runDir_ / "run", options);
        EXPECT_TRUE(run->process().started());
        return run;
    }
    std::unique_ptr<PluginRun> play(const std::string& script,
                                    const std::vector<std::string>& defines,
                                    const std::filesystem::path& host = HALVORIN_NSIS_HOST) {
        auto run = start(script, defines, host);
        EXPECT_TRUE(run->finish()) << "nsis-host did not end";
        return run;
    }

    // An online install against a package server with `options`, by a user
    // who leaves after the download-failed box, which must come before any
    // package is fetched.
    std::unique_ptr<PluginRun> playToDownloadFailure(
        halvorin_fakes::PackageServer::Options options) {
        serve(std::move(options));
        auto run = play("online.nsi", {kLeaveAfterFailure});
        EXPECT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(driverLog(), HasSubstr(kDownloadFailed));
        EXPECT_FALSE(served("GET /packages/"));
        return run;
    }

    std::string driverLog() const {
        return halvorin_test::ReadFile(runDir_ / "driver" / "driver.log");
    }

    // The default install folder of the machine.
    static std::filesystem::path installFolder() {
        return std::filesystem::path(PULIB::GetProgramFiles64Dir()) / "Cindrath Launcher";
    }

    bool served(const std::string& prefix) const {
        for (const std::string& request : server_->requests()) {
            if (request.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    halvorin_test::TempDir dir_{"install-run-test"};
    std::filesystem::path runDir_ = dir_.path();
    std::map<std::string, std::string> environment_;
    standin::CallerWindow caller_;
    std::unique_ptr<halvorin_fakes::PackageServer> server_;
};

TEST_F(InstallRunTest, OnlineInstallRunsThePackageAndStartsTheLauncher) {
    serve();
    const auto run = play("online.nsi", {"PLAN=autorun install"});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->details(), ElementsAre("init 0", "drive 0", "exit event"));
    EXPECT_THAT(driverLog(), HasSubstr("page 1\n"));
    EXPECT_THAT(driverLog(), HasSubstr("page 2\n"));

    // The static list below the policy base, then the package in one slice.
    EXPECT_TRUE(served("GET /p/zerud/platform/launcher/dynamic/cindrath_pc/launcherpack.json?v="));
    EXPECT_TRUE(served("HEAD /packages/Cindrath%20Launcher%20Setup.exe"));
    EXPECT_TRUE(served("GET /packages/Cindrath%20Launcher%20Setup.exe"));

    // Run silently with the install folder and the window's handle.
    const std::filesystem::path folder = installFolder();
    EXPECT_THAT(standin::ReadJournalForTesting("shell"),
                HasSubstr("\t" + (folder / kPackageName).string() +
                          "\t--silent=1  --source=downloader  --install_path=\"" + folder.string() +
                          "\" --updater_hwnd="));
    EXPECT_THAT(run->output(), HasSubstr("package arguments: [--silent=1] [--source=downloader] "
                                         "[--install_path=" +
                                         folder.string() + "]"));
    // The package's progress, capped at 99, went on to the caller's window.
    EXPECT_THAT(Progress(caller_), ElementsAre(20, 40, 60, 80, 99));

    // The finish: configuration, autorun, and the launcher started and ended.
    EXPECT_THAT(halvorin_test::ReadFile(folder / "launcher-runs.log"),
                HasSubstr("started cwd=" + folder.string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "gid.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "1001_conf.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / kPackageName));
    bool found = false;
    std::string expected = (folder / "Launcher.exe").string();
    for (char& c : expected) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(UserValue(kRunKey, L"TQR_cindrath_pc", found),
              Wide("\"" + expected + "\" --autorun"));
    EXPECT_EQ(UserValue(kChannelKey, L"gid", found), L"gid1");
    EXPECT_THAT(run->log(), HasSubstr("retryCount: 1, code: 0\r\n"));
}

TEST_F(InstallRunTest, PackageListApiServesTheListWhenTheSwitchFileSaysSo) {
    serve();
    // The switch file lies beside the installer: a host program of its own.
    const std::filesystem::path host = dir_ / "installer" / "nsis-host";
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(HALVORIN_NSIS_HOST, host);
    ASSERT_TRUE(halvorin_test::WriteFile(
        host.parent_path() / "envConfig.dat",
        "{\"launcher_on\": 1, \"domain\": \"" + server_->origin() + "\"}"));

    const auto run = play("online.nsi", {"PLAN=install"}, host);
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_TRUE(served("GET /api/v2/launcherpack/list?channel_name=cindrath_pc"));
    EXPECT_FALSE(served("GET /p/"));
    EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
    EXPECT_THAT(run->log(), HasSubstr("download file finish. url: " + server_->origin() +
                                      "/api/v2/launcherpack/list?channel_name=cindrath_pc, "
                                      "result: 200."));
}

TEST_F(InstallRunTest, ClosingDuringTheDownloadRemovesThePartialPackage) {
    halvorin_fakes::PackageServer::Options options;
    options.bytesPerSecond = 64 * 1024;
    serve(options);
    const auto run = start("online.nsi", {"PLAN=install"});
    const std::filesystem::path partial = installFolder() / (std::string(kPackageName) + ".tmp");
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return std::filesystem::exists(partial); },
                                       std::chrono::seconds(60)))
        << run->errors();

    // The download page closes at once.
    HWND window = FindWindowW(L"Qt5152QWindowIcon", L"Cindrath Launcher");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
    ASSERT_TRUE(run->finish());
    EXPECT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->details(), ElementsAre("init 0", "drive 0", "exit event"));
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_FALSE(std::filesystem::exists(installFolder() / kPackageName));
    EXPECT_FALSE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
}

TEST_F(InstallRunTest, ScriptDrivenInstallRunsTheInstallEventOnTheGuiThread) {
    serve();
    const auto run =
        play("install.nsi", {"PLAN=install", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    const std::filesystem::path folder = installFolder();
    EXPECT_THAT(run->details(),
                ElementsAre("init 0", "install into " + folder.string(), "update 0", "exit event"));
    EXPECT_THAT(run->transcript(), Contains("callback begin OnInstall thread=main"));
    // The script's progress went on to the caller's window.
    EXPECT_THAT(Progress(caller_), ElementsAre(40, 100));
    EXPECT_THAT(halvorin_test::ReadFile(folder / "launcher-runs.log"),
                HasSubstr("started cwd=" + folder.string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "1001_conf.dat"));
    bool found = true;
    UserValue(kRunKey, L"TQR_cindrath_pc", found);
    EXPECT_FALSE(found);
    // Nothing downloaded.
    EXPECT_FALSE(served("GET /p/"));
    EXPECT_FALSE(served("HEAD /packages/"));
}

TEST_F(InstallRunTest, AnalyticsEventsReachTheLogService) {
    // The log service takes only the credentials that the credential service
    // hands out, and that service checks the request's signature.
    halvorin_test::FakeLogService logService;
    ASSERT_TRUE(logService.isRunning());
    logService.requireCredentials("id-1", "token-1");
    tqo_test::CredentialService credentials(HALVORIN_SLS_SIGN_KEY_PROD);
    ASSERT_TRUE(credentials.isServing());
    credentials.answer(200, tqo_test::CredentialService::credentials(logService.endpoint()));
    serve({}, credentials.origin());

    const auto run =
        play("install.nsi", {"PLAN=install", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();

    // Signed with the production key (the built-in initialisation file's
    // environment is "prod"), by the installer's version.
    ASSERT_FALSE(credentials.requests().empty());
    for (const tqo_test::CredentialService::Request& request : credentials.requests()) {
        EXPECT_TRUE(credentials.isSignedWithOurKey(request.body)) << request.body;
        EXPECT_EQ(request.headers.at("User-Agent"), "TQR/v1.0.2");
    }

    // The steps of the install, one record each, in the events' logstore.
    ASSERT_TRUE(logService.waitForAcceptedLogs(3));
    std::vector<std::string> actions;
    std::string shownPage;
    for (const halvorin_test::LogServiceRequest& request : logService.accepted()) {
        EXPECT_EQ(request.logstore, "client-sdk");
        EXPECT_EQ(request.project, "p");
        EXPECT_EQ(request.tags.at("app_version"), "1.0.2");
        for (const halvorin_test::LogServiceRequest::Log& log : request.logs) {
            ASSERT_THAT(log.contents, SizeIs(10));
            EXPECT_EQ(log.contents[1], std::make_pair(std::string("app_id"), std::string("66889")));
            EXPECT_EQ(log.contents[7].second, "revudovide_install");
            const std::string& content = log.contents[8].second;
            actions.push_back(nlohmann::json::parse(content).at("action").get<std::string>());
            if (actions.back() == "page_install") {
                shownPage = content;
            }
        }
    }
    // The launcher's open may be cut off by the stop that follows it at once.
    ASSERT_THAT(actions, SizeIs(::testing::AnyOf(3, 4)));
    EXPECT_THAT(std::vector<std::string>(actions.begin(), actions.begin() + 3),
                ElementsAre("page_install", "click_install_start", "get_install_result"));
    EXPECT_EQ(shownPage,
              R"({"action":"page_install","app_phase":"1","app_version":"-1",)"
              R"("app_version_code":0,"channel_name":"cindrath_pc","dest_app_version":"1.0.2",)"
              R"("dest_app_version_code":1002,"extend":"","gid":"gid1","orsand_id":"",)"
              R"("package_type":1,"reason":"","result":0,"sdk_region":"cindrath",)"
              R"("source":"revudovide_normal_install"})");
    // The producer's journal lies in the per-user log-SDK folder.
    EXPECT_TRUE(std::filesystem::exists(run->home() / "TQR" / ChannelName() / "alilog" /
                                        "platform" / "client-sdk_log.dat"));
}

TEST_F(InstallRunTest, SilentUpdateReportsToTheCallerWindow) {
    const std::filesystem::path installed = dir_ / "installed";
    std::filesystem::create_directories(installed);
    const auto run = play("silent_update.nsi", {std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER,
                                                "INSTALL=" + installed.string()});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->details(), ElementsAre("init 0", "update 0", "exit event", "finish 0"));
    EXPECT_THAT(Progress(caller_), ElementsAre(30, 60, 100));
    EXPECT_TRUE(std::filesystem::exists(installed / "Launcher.exe"));
    // No window, and none of the set-up that a shown installer makes.
    for (const auto& entry : standin::WindowEntriesForTesting()) {
        EXPECT_NE(entry.className, "Qt5152QWindowIcon") << entry.title;
    }
    bool found = true;
    UserValue(L"SOFTWARE\\Microsoft\\orsand", L"InstallGuid", found);
    EXPECT_FALSE(found);
}

TEST_F(InstallRunTest, SlowPackageFinishesOnlyAfterItExits) {
    serve();
    const std::filesystem::path release = dir_ / "release";
    environment_["HALVORIN_FAKE_PACKAGE_HOLD"] = release.string();
    const auto run = start("online.nsi", {"PLAN=install ticks"});

    // The package has sent its progress and runs on; meanwhile the progress
    // timer ticks on without finishing anything.
    ASSERT_TRUE(
        halvorin_test::WaitFor([&] { return std::filesystem::exists(release.string() + ".held"); },
                               std::chrono::seconds(60)))
        << run->errors();
    const size_t ticks = Count(driverLog(), "tick\n");
    ASSERT_TRUE(halvorin_test::WaitFor(
        [&] {
            return Count(driverLog(), "tick\n") >= ticks + 6 ||
                   driverLog().find("Installing... 100%") != std::string::npos ||
                   run->process().hasEnded();
        },
        std::chrono::seconds(60)));
    EXPECT_THAT(driverLog(), HasSubstr("label Installing... 99%\n"));
    EXPECT_THAT(driverLog(), Not(HasSubstr("Installing... 100%")));
    EXPECT_THAT(driverLog(), Not(HasSubstr("page 3\n")));
    EXPECT_FALSE(run->process().hasEnded());

    // The package ends: then the finish.
    ASSERT_TRUE(halvorin_test::WriteFile(release, ""));
    ASSERT_TRUE(run->finish());
    EXPECT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(halvorin_test::ReadFile(installFolder() / "launcher-runs.log"),
                HasSubstr("started cwd=" + installFolder().string()));
    EXPECT_THAT(run->log(), Not(HasSubstr("open launcher failed")));
}

TEST_F(InstallRunTest, FailedInstallShowsTheFailureBoxAndFinishesNothing) {
    const std::filesystem::path notALauncher = dir_ / "readme.txt";
    ASSERT_TRUE(halvorin_test::WriteFile(notALauncher, "read me"));
    struct Row {
        const char* name;
        const char* script;
        std::map<std::string, std::string> environment;
        std::string launcher;  // what the script copies
        std::string type = "0";
        std::string plan = kLeaveAfterFailure;
    };
    const Row rows[] = {
        {"the package exits with 3", "online.nsi", {{"HALVORIN_FAKE_PACKAGE_EXIT_CODE", "3"}}, ""},
        {"the package installs no launcher",
         "online.nsi",
         {{"HALVORIN_FAKE_PACKAGE_NO_LAUNCHER", "1"}},
         ""},
        {"the script copies no launcher", "install.nsi", {}, notALauncher.string()},
        // The hidden window has no main page: quitting the box ends the run.
        {"a silent update copies no launcher",
         "install.nsi",
         {},
         notALauncher.string(),
         "1",
         "PLAN=answer=first"},
    };
    serve();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        environment_ = row.environment;
        const auto run =
            play(row.script, {row.plan, "LAUNCHER=" + row.launcher, "TYPE=" + row.type});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(driverLog(), HasSubstr(kInstallFailed));
        EXPECT_THAT(driverLog(), Not(HasSubstr("page 3\n")));
        EXPECT_THAT(run->details(), Contains("exit event"));
        // None of the finishing steps ran.
        const std::filesystem::path folder = installFolder();
        EXPECT_FALSE(std::filesystem::exists(folder / "gid.dat"));
        EXPECT_FALSE(std::filesystem::exists(folder / "1001_conf.dat"));
        EXPECT_FALSE(std::filesystem::exists(folder / "launcher-runs.log"));
        bool found = true;
        UserValue(kChannelKey, L"gid", found);
        EXPECT_FALSE(found);
        EXPECT_THAT(run->log(), HasSubstr("run install process failed.code : "));
    }
}

TEST_F(InstallRunTest, PackageListThatCannotBeUsedShowsTheDownloadFailedBox) {
    const std::string md5 = "\"pack_md5\": \"" + std::string(32, '0') + "\"";
    const std::string url = "\"download_url\": \"http://127.0.0.1:9/packages/p.exe\"";
    const struct {
        const char* name;
        std::string latestVersion;  // empty: the server's own
        int64_t listBytes;
        bool refused;  // the list itself, which is then removed
    } rows[] = {
        {"version code 0", "{" + url + ", \"version_code\": 0, " + md5 + "}", 0, false},
        {"version code as text", "{" + url + ", \"version_code\": \"1002\", " + md5 + "}", 0,
         false},
        {"no URL", "{\"version_code\": 1002, " + md5 + "}", 0, false},
        {"no MD5", "{" + url + ", \"version_code\": 1002}", 0, false},
        {"a name that is no file name",
         "{\"download_url\": \"http://127.0.0.1:9/packages/..\", \"version_code\": 1002, " + md5 +
             "}",
         0, false},
        {"a list of 8 MiB", "", 8 * 1024 * 1024, true},
        {"a list without end", "", halvorin_fakes::PackageServer::kEndlessList, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        halvorin_fakes::PackageServer::Options options;
        options.latestVersion = row.latestVersion;
        options.listBytes = row.listBytes;
        const auto run = playToDownloadFailure(options);
        EXPECT_THAT(driverLog(), Not(HasSubstr("page 2\n")));
        EXPECT_THAT(run->log(), HasSubstr(row.refused ? "download launcher file failed."
                                                      : "get lastest version info or url failed."));
        // No partial list or resume index is left, nor a refused list.
        const std::filesystem::path list =
            run->home() / "TQR" / ChannelName() / "temp" / "launcherpack.json";
        EXPECT_FALSE(std::filesystem::exists(list.string() + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(list.string() + ".efdindex"));
        EXPECT_NE(std::filesystem::exists(list), row.refused);
    }
}

TEST_F(InstallRunTest, PackageNamedLikeAnInstalledFileLeavesTheInstallIntact) {
    const std::filesystem::path folder = dir_ / "installed" / "Cindrath Launcher";
    const std::vector<std::string> installed = {"Launcher.exe", "gid.dat", "1001_conf.dat",
                                                "uninst.exe"};
    for (const std::string& name : installed) {
        SCOPED_TRACE(name);
        freshRun(name);
        std::filesystem::create_directories(folder);
        for (const std::string& file : installed) {
            ASSERT_TRUE(halvorin_test::WriteFile(folder / file, "installed " + file));
        }
        // An older copy is installed there: this run upgrades it.
        PULIB::CRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_EQ(registry.SetValue(kInstallKey, L"InstallLocation", Wide(folder.string()), REG_SZ,
                                    KEY_WOW64_64KEY),
                  ERROR_SUCCESS);
        halvorin_fakes::PackageServer::Options options;
        options.packageName = name;
        playToDownloadFailure(options);
        for (const std::string& file : installed) {
            EXPECT_EQ(halvorin_test::ReadFile(folder / file), "installed " + file) << file;
        }
    }
}

TEST_F(InstallRunTest, SilentUpdateWithTheWindowInstallsAndKeepsTheAutorunValue) {
    // The user's own choice, made at an earlier install.
    PULIB::CRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_EQ(registry.SetValue(kRunKey, L"TQR_cindrath_pc", L"\"C:\\old\\Launcher.exe\" --autorun",
                                REG_SZ, KEY_WOW64_64KEY),
              ERROR_SUCCESS);

    serve();
    // Nobody plays the user: the hidden window installs on its own.
    const auto run =
        play("install.nsi", {"TYPE=1", "PLAN=", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    const std::filesystem::path folder = installFolder();
    EXPECT_THAT(run->details(),
                ElementsAre("init 0", "install into " + folder.string(), "update 0", "exit event"));
    EXPECT_THAT(Progress(caller_), ElementsAre(40, 100));
    EXPECT_THAT(halvorin_test::ReadFile(folder / "launcher-runs.log"),
                HasSubstr("started cwd=" + folder.string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "gid.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "1001_conf.dat"));
    bool found = false;
    EXPECT_EQ(UserValue(kRunKey, L"TQR_cindrath_pc", found),
              L"\"C:\\old\\Launcher.exe\" --autorun");
    EXPECT_TRUE(found);
    EXPECT_EQ(driverLog().find("window "), std::string::npos);
}

TEST_F(InstallRunTest, TwoClicksOnInstallStartOnce) {
    serve();
    const auto run =
        play("install.nsi", {"PLAN=install=2", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_EQ(Count(driverLog(), "click installButton\n"), 2u);
    EXPECT_THAT(run->details(), ElementsAre("init 0", "install into " + installFolder().string(),
                                            "update 0", "exit event"));
}

}  // namespace
