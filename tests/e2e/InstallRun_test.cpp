// The installer's three run modes, played by nsis-host with HalvorinDriver as
// the user of the window: the online install against a package server on
// loopback (also through the package-list API, and closed during its
// download), the script-driven install (also with its analytics events
// reaching a log service on loopback through a credential service there), the
// silent update, a window manager's close on each page and Escape on the
// failure boxes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PackageServer.h"
#include "PluginRun.h"
#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/TempDir.h"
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
    void TearDown() override { ::unsetenv("HALVORIN_SERVICE_TABLES"); }

    // The package server, and the installer pointed at it; with an app-API
    // host, also every environment's and region's SDK server.
    // The fake package unless the options name another.
    void serve(halvorin_fakes::PackageServer::Options options = {},
               const std::string& appApiHost = std::string()) {
        if (options.package.empty()) {
            options.package = HALVORIN_FAKE_PACKAGE;
        }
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
        defines.push_back("OUT=" + (dir_ / "driver").string());
        defines.push_back("HWND=" + std::to_string(reinterpret_cast<uintptr_t>(caller_.hwnd())));
        PluginRun::Options options{script, defines};
        options.plugins = kDrivenPlugins;
        options.host = host;
        auto run = std::make_unique<PluginRun>(dir_ / "run", options);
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

    // Makes way for another run: no install folder, driver log or run folder.
    void clearRun() const {
        std::filesystem::remove_all(installFolder());
        std::filesystem::remove_all(dir_ / "driver");
        std::filesystem::remove_all(dir_ / "run");
    }

    std::string driverLog() const {
        return halvorin_test::ReadFile(dir_ / "driver" / "driver.log");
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

// A window manager's close (Alt+F4, the title bar's close, a session that
// ends) takes the close button's way on every page. The launcher that the
// script installs stays until the test lets it go, so that the finish page
// lasts.
TEST_F(InstallRunTest, WindowManagerCloseFollowsTheCloseRulesOfThePage) {
    halvorin_fakes::PackageServer::Options slow;
    slow.bytesPerSecond = 64 * 1024;
    serve(slow);
    const std::filesystem::path go = dir_ / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    const std::filesystem::path launcher = dir_ / "waiting" / "Launcher.exe";
    ASSERT_TRUE(halvorin_test::WriteFile(launcher,
                                         "#!/bin/sh\n"
                                         "echo started >> \"${0%/*}/launcher-runs.log\"\n"
                                         "read line < \"" +
                                             go.string() + "\"\n"));
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    struct Row {
        const char* name;
        const char* script;
        const char* plan;
        const char* closeEvent;  // what the close event did to the window
        bool installed;          // the launcher installed and started
    };
    const Row rows[] = {
        {"main page: asks, and the answer closes", "install.nsi", "wm-close-on=0", "closed", false},
        {"download page: closes at once", "online.nsi", "install wm-close-on=1", "closed", false},
        {"install page: ignored", "install.nsi", "install wm-close-on=2", "stays", true},
        {"finish page: closes at once", "install.nsi", "install wm-close-on=3", "closed", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearRun();
        const auto run =
            start(row.script, {std::string("PLAN=") + row.plan, "LAUNCHER=" + launcher.string()});
        if (row.installed) {
            // The launcher runs while the finish page shows; it may go once
            // the close event is on its way.
            ASSERT_TRUE(halvorin_test::WaitFor(
                [&] {
                    const std::string driver = driverLog();
                    return driver.find("page 3\n") != std::string::npos &&
                           driver.find("close event sent\n") != std::string::npos;
                },
                std::chrono::seconds(60)))
                << driverLog();
            ASSERT_TRUE(halvorin_test::WaitFor(
                [&go] {
                    // Fails until the launcher has opened its end.
                    const int fd = ::open(go.c_str(), O_WRONLY | O_NONBLOCK);
                    const bool wrote = fd >= 0 && ::write(fd, "go\n", 3) == 3;
                    if (fd >= 0) {
                        ::close(fd);
                    }
                    return wrote;
                },
                std::chrono::seconds(60)));
        }
        ASSERT_TRUE(run->finish()) << "nsis-host did not end";
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        const std::string driver = driverLog();
        EXPECT_THAT(driver, HasSubstr(std::string("close event: window ") + row.closeEvent));
        // The quit question only on the main page.
        EXPECT_EQ(driver.find("| Quit installation?") != std::string::npos,
                  std::string(row.plan).find("install") == std::string::npos);
        // The application stopped: "nsisExitEvent" ran once.
        const std::vector<std::string> details = run->details();
        EXPECT_EQ(std::count(details.begin(), details.end(), "exit event"), 1);
        EXPECT_EQ(std::filesystem::exists(installFolder() / "launcher-runs.log"), row.installed);
        // No partial package is left behind.
        EXPECT_FALSE(
            std::filesystem::exists(installFolder() / (std::string(kPackageName) + ".tmp")));
    }
}

// Escape on a failure box gives up as its first button does, back to the
// main page, from where the window can be closed.
TEST_F(InstallRunTest, EscapeOnAFailureBoxLeadsBackToTheMainPage) {
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "not-a-program.exe", "not a program"));
    struct Row {
        const char* name;
        std::filesystem::path package;  // empty: the fake package
        int failedPackageRequests;
        const char* box;
    };
    const Row rows[] = {
        {"the package does not start", dir_ / "not-a-program.exe", 0, "| Installation failed."},
        {"the download fails", {}, 1000, "| Download failed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearRun();
        halvorin_fakes::PackageServer::Options options;
        options.package = row.package;
        options.failedPackageRequests = row.failedPackageRequests;
        serve(options);
        const auto run = start("online.nsi", {"PLAN=install answer=second,escape,second"});

        // Escape on the box, and the main page again.
        ASSERT_TRUE(halvorin_test::WaitFor(
            [&] {
                const std::string driver = driverLog();
                const size_t escape = driver.find("answer escape\n");
                return escape != std::string::npos &&
                       driver.find("page 0\n", escape) != std::string::npos;
            },
            std::chrono::seconds(60)))
            << driverLog();
        EXPECT_THAT(driverLog(), HasSubstr(row.box));
        HWND window = FindWindowW(L"Qt5152QWindowIcon", L"Cindrath Launcher");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
        ASSERT_TRUE(run->finish());
        EXPECT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(driverLog(), HasSubstr("| Quit installation?"));
        EXPECT_THAT(run->details(), ElementsAre("init 0", "drive 0", "exit event"));
    }
}

}  // namespace
