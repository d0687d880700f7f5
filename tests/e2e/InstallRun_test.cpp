// The installer's three run modes, played by nsis-host with HalvorinDriver as
// the user of the window: the online install against a package server on
// loopback (also through the package-list API, closed during its download,
// with a slow or failing package, and with lists it cannot use), the
// script-driven install (also with its analytics events reaching a log service
// on loopback through a credential service there), and the silent update,
// with and without the install window; the inputs that must not steer an
// install: the install folder's sources, the switch file, links at the data
// files' temporary names, and a published-games value nested too deeply; a
// window manager's close on each page, and Escape on the failure boxes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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
#include "SmallDisk.h"
#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/TlsFiles.h"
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
const char kLeaveAfterFailure[] = "PLAN=install answer=second,first,second close-on-return=0";
// What the failure boxes say (the English texts).
const char kInstallFailed[] = "| Installation failed.";
const char kDownloadFailed[] = "| Download failed.";
// The notice of an install folder that cannot be used, in English.
const char kPathNotice[] = "Disk does not exist. Please select the correct disk.";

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

// A plan word's text, percent-encoded where a plan cannot hold it: "a b" => "a%20b".
std::string PlanText(const std::string& text) {
    std::string encoded;
    for (const char c : text) {
        if (c == ' ' || c == '"' || c == '%') {
            char escape[4] = {};
            std::snprintf(escape, sizeof(escape), "%%%02X", static_cast<unsigned char>(c));
            encoded += escape;
        } else {
            encoded += c;
        }
    }
    return encoded;
}

// The download percentages that the window showed, in order (the driver's
// "label Downloading and installing... <n>% (<speed>)" lines).
std::vector<int> DownloadPercents(const std::string& driver) {
    const std::string label = "label Downloading and installing... ";
    std::vector<int> percents;
    for (size_t at = driver.find(label); at != std::string::npos;
         at = driver.find(label, at + 1)) {
        percents.push_back(std::atoi(driver.c_str() + at + label.size()));
    }
    return percents;
}

// Sets (or, with an empty value, removes) a variable of this process and its
// children until the object goes.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        set(value, !value.empty());
    }
    ~ScopedVariable() { set(old_, had_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::string& value, bool present) {
        if (present) {
            ::setenv(name_, value.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The package-list API over TLS on loopback (the test authority's
// certificate, for 127.0.0.1 and localhost): it answers what the package
// server's own API answers, and counts the requests.
class TlsListApi {
public:
    explicit TlsListApi(const std::string& packageOrigin)
        : server_(halvorin_test::TestCertificatePath().c_str(),
                  halvorin_test::TestKeyPath().c_str()) {
        server_.Get(
            "/api/v2/launcherpack/list",
            [this, packageOrigin](const httplib::Request& request, httplib::Response& response) {
                ++requests_;
                httplib::Client client(packageOrigin);
                const httplib::Result answer = client.Get(request.target);
                if (answer) {
                    response.set_content(answer->body, "application/json");
                } else {
                    response.status = 502;
                }
            });
        loopback_ = std::make_unique<halvorin_test::LoopbackServer>(server_);
    }

    // "https://<host>:<port>".
    std::string origin(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(loopback_->port());
    }
    int requests() const { return requests_; }

private:
    std::atomic<int> requests_{0};
    httplib::SSLServer server_;
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

class InstallRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        ASSERT_NE(caller_.hwnd(), nullptr);
    }

    // A row of a table: a machine of its own and a folder of its own for the
    // run. The caller's window stays on the first machine: the run gets none.
    void freshRun(const std::string& name) {
        halvorin_test::FreshMachineFolder();
        callerGone_ = true;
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
        defines.push_back(
            "HWND=" + (callerGone_ ? std::string()
                                   : std::to_string(reinterpret_cast<uintptr_t>(caller_.hwnd()))));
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
    bool callerGone_ = false;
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

TEST_F(InstallRunTest, WindowReadsInTheDirectionOfTheSystemsLanguage) {
    struct Row {
        const char* language;  // the system's UI language id
        const char* direction;
    };
    const Row rows[] = {{"0x0409", "direction left-to-right\n"},
                        {"0x0401", "direction right-to-left\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        standin::SetMachineSettingForTesting("ui_language", row.language);
        std::filesystem::remove_all(dir_ / "driver");
        // The close button on the main page asks; the driver confirms.
        const auto run = play("install.nsi", {"PLAN=close-on=0"});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(driverLog(), HasSubstr(row.direction));
    }
}

TEST_F(InstallRunTest, PackageListApiServesTheListWhenTheSwitchFileSaysSo) {
    serve();
    // Over TLS, on the host of the service tables (the package server's).
    TlsListApi api(server_->origin());
    standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
    // The switch file lies beside the installer: a host program of its own.
    const std::filesystem::path host = dir_ / "installer" / "nsis-host";
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(HALVORIN_NSIS_HOST, host);
    const std::string domain = api.origin("127.0.0.1");
    ASSERT_TRUE(halvorin_test::WriteFile(host.parent_path() / "envConfig.dat",
                                         "{\"launcher_on\": 1, \"domain\": \"" + domain + "\"}"));

    const auto run = play("online.nsi", {"PLAN=install"}, host);
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_EQ(api.requests(), 1);
    EXPECT_FALSE(served("GET /p/"));
    EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
    EXPECT_THAT(run->log(), HasSubstr("download file finish. url: " + domain +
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
    // It speaks plain http, which the installer uses only where tests allow it.
    const ScopedVariable plainHttp("HALVORIN_LOG_SERVICE_HTTP", "1");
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
    // The launcher's open too, although the stop follows it at once.
    EXPECT_THAT(actions, ElementsAre("page_install", "click_install_start", "get_install_result",
                                     "click_install_open"));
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

TEST_F(InstallRunTest, EveryCloseOnTheMainPageIsReported) {
    halvorin_test::FakeLogService logService;
    ASSERT_TRUE(logService.isRunning());
    const ScopedVariable plainHttp("HALVORIN_LOG_SERVICE_HTTP", "1");
    tqo_test::CredentialService credentials(HALVORIN_SLS_SIGN_KEY_PROD);
    ASSERT_TRUE(credentials.isServing());
    credentials.answer(200, tqo_test::CredentialService::credentials(logService.endpoint()));
    serve({}, credentials.origin());

    // The window sends its cancel event and stops at once, each time. The
    // first time the credential service never answers: the stop does not
    // wait for it, and the events go out with the next run.
    constexpr int kCloses = 5;
    for (int i = 0; i < kCloses; ++i) {
        SCOPED_TRACE(i);
        credentials.holdAnswers(i == 0);
        const auto run = play("install.nsi", {"PLAN=close-on=0"});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(run->details(), ElementsAre("init 0", "exit event"));
        if (i == 0) {
            EXPECT_THAT(run->log(), HasSubstr("transfer cut at the stop deadline: "));
        }
    }
    int cancels = 0;
    for (const halvorin_test::LogServiceRequest::Log& log : logService.acceptedLogs()) {
        ASSERT_THAT(log.contents, SizeIs(10));
        const nlohmann::json event = nlohmann::json::parse(log.contents[8].second);
        cancels += event.at("action") == "cancel_install" ? 1 : 0;
    }
    EXPECT_EQ(cancels, kCloses);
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

// A failed install in any run type: the install-failed box (which offers to
// retry), and none of the finishing steps: no "gid" value, no data file, no
// launcher started. A script install function that fails fails the install
// when it returns, not when the bar has crept to 100; a hidden window's box
// waits for nobody and the run ends.
TEST_F(InstallRunTest, FailedInstallShowsTheFailureBoxAndFinishesNothing) {
    const std::filesystem::path notALauncher = dir_ / "readme.txt";
    ASSERT_TRUE(halvorin_test::WriteFile(notALauncher, "read me"));
    const std::string missing = (dir_ / "missing.dll").string();
    struct Row {
        const char* name;
        const char* script;
        std::map<std::string, std::string> environment;
        std::string launcher;  // what the script copies
        std::string type;
        std::string plan;
        std::string extra;     // what the script copies after the launcher
        std::string abort;     // the text with which the script then aborts
        const char* blocked;   // a folder stands at this name in the install folder
        bool installed;        // an installed copy with its launcher is there
        std::string logged;
    };
    const std::string kFailed = "run install process failed.code : ";
    const std::string kScriptFailed = kFailed + "2147483647";
    // The runtime's error flag: the function went on after the failed copy.
    const std::string kFlagRaised =
        "script function nsisInstallEvent failed: result 0, error flag 1";
    const std::string kAborted =
        "script function nsisInstallEvent failed: result 2147483647, error flag 0";
    const std::string leave = kLeaveAfterFailure;
    const Row rows[] = {
        {"the package exits with 3", "online.nsi", {{"HALVORIN_FAKE_PACKAGE_EXIT_CODE", "3"}}, "",
         "0", leave, "", "", nullptr, false, kFailed},
        {"the package installs no launcher", "online.nsi",
         {{"HALVORIN_FAKE_PACKAGE_NO_LAUNCHER", "1"}}, "", "0", leave, "", "", nullptr, false,
         kFailed},
        {"the script copies no launcher", "install.nsi", {}, notALauncher.string(), "0", leave, "",
         "", nullptr, false, kFailed},
        // Nobody answers the hidden window's box: it quits, and the run ends.
        {"a silent update copies no launcher", "install.nsi", {}, notALauncher.string(), "1",
         "PLAN=", "", "", nullptr, false, kFailed},
        {"the install function fails after the launcher copy", "install.nsi", {},
         HALVORIN_FAKE_LAUNCHER, "0", leave, missing, "", nullptr, false, kFlagRaised},
        {"the install function fails at its first copy", "install.nsi", {}, missing, "0", leave,
         "", "", nullptr, false, kFlagRaised},
        {"the install function aborts after the launcher copy", "install.nsi", {},
         HALVORIN_FAKE_LAUNCHER, "0", leave, "", "no room", nullptr, false, kAborted},
        // The installed copy's old launcher would pass the launcher check.
        {"a silent update whose install function fails", "install.nsi", {}, missing, "1", "PLAN=",
         "", "", nullptr, true, kFlagRaised},
        {"a silent update whose install function aborts", "install.nsi", {},
         HALVORIN_FAKE_LAUNCHER, "1", "PLAN=", "", "no room", nullptr, true, kAborted},
        {"a folder stands at gid.dat", "install.nsi", {}, HALVORIN_FAKE_LAUNCHER, "0", leave, "",
         "", "gid.dat", false, "gid.dat failed: a folder stands at that path"},
        {"a folder stands at the configuration file", "install.nsi", {}, HALVORIN_FAKE_LAUNCHER,
         "0", leave, "", "", "1001_conf.dat", false,
         "1001_conf.dat failed: a folder stands at that path"},
    };
    serve();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        environment_ = row.environment;
        const std::filesystem::path folder = installFolder();
        if (row.blocked != nullptr) {
            std::filesystem::create_directories(folder / row.blocked);
        }
        if (row.installed) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(HALVORIN_FAKE_LAUNCHER, folder / "Launcher.exe");
            PULIB::CRegistry registry;
            registry.SetRootKey(HKEY_LOCAL_MACHINE);
            ASSERT_EQ(registry.SetValue(kInstallKey, L"InstallLocation", Wide(folder.string()),
                                        REG_SZ, KEY_WOW64_64KEY),
                      ERROR_SUCCESS);
        }
        const auto run =
            play(row.script, {row.plan, "LAUNCHER=" + row.launcher, "TYPE=" + row.type,
                              "EXTRA=" + row.extra, "ABORT=" + row.abort});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        const std::string driver = driverLog();
        if (row.type == "1") {
            // Answered at once by its first button (quit), logged.
            EXPECT_THAT(driver, Not(HasSubstr("box ")));
            EXPECT_THAT(run->log(), HasSubstr("message box answered without a user: "));
            EXPECT_THAT(run->log(), HasSubstr("Installation failed."));
        } else {
            EXPECT_THAT(driver, HasSubstr(kInstallFailed));
        }
        EXPECT_THAT(driver, Not(HasSubstr("page 3\n")));
        EXPECT_THAT(run->details(), Contains("exit event"));
        if (row.logged == kFlagRaised || row.logged == kAborted) {
            EXPECT_THAT(run->log(), HasSubstr(kScriptFailed));
            // The box came when the function returned, not when the bar had
            // crept to 100: no progress was shown before it.
            const size_t box = driver.find("box Notification | Installation failed.");
            EXPECT_EQ(driver.substr(0, box).find("label Installing... "), std::string::npos)
                << driver;
        }
        // None of the finishing steps ran (the configuration file is written
        // before gid.dat).
        EXPECT_FALSE(std::filesystem::is_regular_file(folder / "gid.dat"));
        if (row.blocked == nullptr) {
            EXPECT_FALSE(std::filesystem::is_regular_file(folder / "1001_conf.dat"));
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "launcher-runs.log"));
        bool found = true;
        UserValue(kChannelKey, L"gid", found);
        EXPECT_FALSE(found);
        UserValue(kRunKey, L"TQR_cindrath_pc", found);
        EXPECT_FALSE(found);
        EXPECT_THAT(run->log(), HasSubstr(row.logged));
        if (row.installed) {
            EXPECT_EQ(halvorin_test::ReadFile(folder / "Launcher.exe"),
                      halvorin_test::ReadFile(HALVORIN_FAKE_LAUNCHER));
        }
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
    // The names of the launcher and of the files that the install writes; a
    // regular file of any other name is taken for a package that an earlier
    // run left (EntryAtThePackagesNameIsALeftoverOrRefused).
    for (const std::string name : {"Launcher.exe", "gid.dat", "1001_conf.dat", "GID.DAT. "}) {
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

// What an earlier run that was killed may leave at the package's name is a
// regular file: taken when it is the package (its MD5), else replaced. A
// folder or a link there is never touched: the path notice names it and the
// main page follows, without a download and without the network's box.
TEST_F(InstallRunTest, EntryAtThePackagesNameIsALeftoverOrRefused) {
    const std::filesystem::path outside = dir_ / "outside.exe";
    ASSERT_TRUE(halvorin_test::WriteFile(outside, "outside"));
    enum class Entry { EMPTY_FILE, THE_PACKAGE, ANOTHER_FILE, FOLDER, LINK };
    struct Row {
        const char* name;
        Entry entry;
        bool installs;    // else refused
        bool downloads;   // the package is fetched
    };
    const Row rows[] = {
        {"an empty file", Entry::EMPTY_FILE, true, true},
        {"the package (its MD5)", Entry::THE_PACKAGE, true, false},
        {"a file of another MD5", Entry::ANOTHER_FILE, true, true},
        {"a folder", Entry::FOLDER, false, false},
        {"a link to a file", Entry::LINK, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        serve();
        const std::filesystem::path folder = installFolder();
        const std::filesystem::path package = folder / kPackageName;
        std::filesystem::create_directories(folder);
        switch (row.entry) {
            case Entry::EMPTY_FILE:
                ASSERT_TRUE(halvorin_test::WriteFile(package, ""));
                break;
            case Entry::THE_PACKAGE:
                std::filesystem::copy_file(HALVORIN_FAKE_PACKAGE, package);
                break;
            case Entry::ANOTHER_FILE:
                ASSERT_TRUE(halvorin_test::WriteFile(package, "an older package"));
                break;
            case Entry::FOLDER:
                std::filesystem::create_directories(package / "inside");
                break;
            case Entry::LINK:
                std::filesystem::create_symlink(outside, package);
                break;
        }
        const auto run = play("online.nsi", {"PLAN=install close-on-return=0"});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        const std::string driver = driverLog();
        EXPECT_THAT(driver, Not(HasSubstr(kDownloadFailed)));
        EXPECT_EQ(served("GET /packages/"), row.downloads);
        EXPECT_EQ(std::filesystem::exists(folder / "launcher-runs.log"), row.installs);
        if (row.installs) {
            EXPECT_THAT(driver, Not(HasSubstr(kInstallFailed)));
            // The package goes with the window, as a downloaded one does.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(package)));
            continue;
        }
        // The notice names the path; the main page follows.
        const size_t notice = driver.find(kPathNotice);
        ASSERT_NE(notice, std::string::npos) << driver;
        EXPECT_NE(driver.find(package.string(), notice), std::string::npos) << driver;
        EXPECT_NE(driver.find("page 0\n", notice), std::string::npos) << driver;
        EXPECT_THAT(driver, Not(HasSubstr("page 2\n")));
        EXPECT_THAT(run->log(), HasSubstr("the package's path is taken by a folder or link: " +
                                          package.string()));
        if (row.entry == Entry::FOLDER) {
            EXPECT_TRUE(std::filesystem::is_directory(package / "inside"));
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(package));
            EXPECT_EQ(halvorin_test::ReadFile(outside), "outside");
        }
    }
}

// A disk that fills up during the download is the disk's fault, as the
// downloader reports it: the box says so, no further transfer is tried, and
// its Retry succeeds once space is free, going on from the percentage shown.
// So does a disk too full for the package list.
TEST_F(InstallRunTest, FullDiskDuringTheDownloadShowsTheDiskBox) {
    const char kDiskBox[] =
        "box Notification | There is not enough space on your local disk! Please free up disk "
        "space and try again.\n";
    ASSERT_GT(std::filesystem::file_size(HALVORIN_FAKE_PACKAGE), 1280u * 1024u);
    struct Row {
        const char* name;
        bool listDisk;    // the disk of the package list, full from the start
        bool freesSpace;  // else the user leaves after the box
    };
    const Row rows[] = {
        {"the package's disk, the user leaves", false, false},
        {"the package's disk, space freed, then Retry", false, true},
        {"the package list's disk, the user leaves", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        // The install button's free-space check passes: the machine names room.
        standin::SetMachineSettingForTesting("free_space", "1099511627776");
        // Before a Retry, slow enough that a percentage shows before the disk
        // is full.
        halvorin_fakes::PackageServer::Options options;
        options.bytesPerSecond = row.freesSpace ? 1024 * 1024 : 0;
        options.pacedPackageRequests = 1;
        serve(options);
        const std::filesystem::path disk =
            row.listDisk ? runDir_ / "run" / "home" / "TQR" / ChannelName() / "temp"
                         : runDir_ / "small-disk";
        // Less than the package.
        halvorin_fakes::SmallDisk small(disk, 1280 * 1024);
        ASSERT_TRUE(small.mounted()) << small.error();
        if (row.listDisk) {
            ASSERT_TRUE(small.fill());
        }
        const std::string path =
            row.listDisk ? std::string() : "path=" + PlanText(disk.string()) + " ";
        const auto run =
            start("online.nsi", {"PLAN=" + path +
                                 (row.freesSpace ? "install hold=2"
                                                 : "install answer=second,first,second "
                                                   "close-on-return=0")});
        if (row.freesSpace) {
            ASSERT_TRUE(halvorin_test::WaitFor(
                [&] { return driverLog().find(kDiskBox) != std::string::npos; },
                std::chrono::seconds(60)))
                << driverLog();
            ASSERT_TRUE(small.grow(8 * 1024 * 1024));
            ASSERT_TRUE(halvorin_test::WriteFile(runDir_ / "driver" / "release", ""));
        }
        ASSERT_TRUE(run->finish()) << "nsis-host did not end";
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        const std::string driver = driverLog();
        EXPECT_EQ(Count(driver, kDiskBox), 1u) << driver;
        EXPECT_THAT(driver, Not(HasSubstr(kDownloadFailed)));
        // The downloader's result, logged with the system's cause.
        EXPECT_THAT(run->log(), HasSubstr("retryCount: 1, code: 26\r\n"));
        EXPECT_THAT(run->log(), HasSubstr("error 28: No space left on device."));
        EXPECT_THAT(run->log(), Not(HasSubstr("retryCount: 2, code: 26")));
        const std::vector<int> percents = DownloadPercents(driver);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << driver;
        size_t transfers = 0;
        for (const std::string& request : server_->requests()) {
            transfers += request.rfind("GET /packages/", 0) == 0 ? 1 : 0;
        }
        const std::filesystem::path folder =
            row.listDisk ? installFolder() : disk / "Cindrath Launcher";
        if (!row.freesSpace) {
            EXPECT_THAT(driver, Not(HasSubstr("page 2\n")));
            EXPECT_EQ(transfers, row.listDisk ? 0u : 1u);
            // The window's close removed the partial package.
            EXPECT_FALSE(std::filesystem::exists(folder / (std::string(kPackageName) + ".tmp")));
            continue;
        }
        // Retry went on with the download and installed.
        const std::vector<int> before = DownloadPercents(driver.substr(0, driver.find(kDiskBox)));
        ASSERT_FALSE(before.empty()) << driver;
        EXPECT_GT(before.back(), 1) << "no percentage showed before the disk was full";
        EXPECT_EQ(percents.back(), 100);
        EXPECT_THAT(driver, HasSubstr("page 2\n"));
        EXPECT_EQ(transfers, 2u);
        EXPECT_THAT(run->log(), HasSubstr("retryCount: 1, code: 0\r\n"));
        EXPECT_TRUE(std::filesystem::exists(folder / "launcher-runs.log"));
    }
}

// A transfer that starts again (the first one's file had another MD5 and was
// discarded) reports less than was shown: the percentage stays.
TEST_F(InstallRunTest, DownloadPercentageNeverFallsWhenATransferStartsAgain) {
    halvorin_fakes::PackageServer::Options options;
    options.corruptPackageRequests = 1;
    // Each transfer lasts longer than a progress interval.
    options.bytesPerSecond = 1024 * 1024;
    serve(options);
    const auto run = play("online.nsi", {"PLAN=install"});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->log(), HasSubstr("retryCount: 1, code: 29\r\n"));
    EXPECT_THAT(run->log(), HasSubstr("retryCount: 2, code: 0\r\n"));
    const std::vector<int> percents = DownloadPercents(driverLog());
    ASSERT_GE(percents.size(), 3u) << driverLog();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << driverLog();
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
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

TEST_F(InstallRunTest, SwitchFileOutsideTheServiceHostsLeavesTheStaticList) {
    serve();
    TlsListApi api(server_->origin());
    const std::filesystem::path host = dir_ / "installer" / "nsis-host";
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(HALVORIN_NSIS_HOST, host);
    struct Row {
        const char* name;
        std::string domain;
    };
    const Row rows[] = {
        // The package server answers the API too, but not over TLS.
        {"plain http", server_->origin()},
        // A valid certificate, on a host of no service table.
        {"another host", api.origin("localhost")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        halvorin_test::FreshMachineFolder();
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
        ASSERT_TRUE(
            halvorin_test::WriteFile(host.parent_path() / "envConfig.dat",
                                     "{\"launcher_on\": 1, \"domain\": \"" + row.domain + "\"}"));

        const auto run = play("online.nsi", {"PLAN=install"}, host);
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(run->log(), HasSubstr("envConfig.dat domain " + row.domain));
        EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
        EXPECT_TRUE(served("GET /p/zerud/platform/launcher/dynamic/cindrath_pc/launcherpack.json"));
        EXPECT_FALSE(served("GET /api/v2/"));
        EXPECT_EQ(api.requests(), 0);
    }
}

// The installer's log quotes the URLs it fetches or refuses: from the
// package list (outside input, also one that escapes its slashes), the
// service tables and the switch file. A password in one never reaches it;
// the transfers still sign in with it.
TEST_F(InstallRunTest, NoPasswordOfAUrlReachesTheLog) {
    const std::string password = "s3cret-pw";
    const std::string userInfo = "halvorin:" + password;
    const std::filesystem::path host = dir_ / "installer" / "nsis-host";
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file(HALVORIN_NSIS_HOST, host);
    for (const bool escaped : {false, true}) {
        SCOPED_TRACE(escaped ? "a list that escapes its slashes" : "a plain list");
        freshRun(escaped ? "escaped" : "plain");
        halvorin_fakes::PackageServer::Options options;
        options.packageUrlUserInfo = userInfo;
        options.escapedSlashes = escaped;
        serve(options);
        const std::string origin = server_->origin();
        const std::string signedIn = "http://" + userInfo + "@" + origin.substr(7);
        // The download host, and a country lookup that fails and says where.
        nlohmann::json tables = nlohmann::json::parse(server_->serviceTablesJson());
        for (const char* key :
             {"cnDownloadHosts", "globalDownloadHosts", "cindrathDownloadHosts"}) {
            tables[key] = {signedIn};
        }
        for (const char* key : {"cnCountryHost", "globalCountryHost", "cindrathCountryHost"}) {
            tables[key] = signedIn + "/missing";
        }
        ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "tables.json", tables.dump()));
        // A switch file whose domain is refused, and logged.
        const std::string domain = "https://" + userInfo + "@" + origin.substr(7);
        ASSERT_TRUE(
            halvorin_test::WriteFile(host.parent_path() / "envConfig.dat",
                                     "{\"launcher_on\": 1, \"domain\": \"" + domain + "\"}"));

        const auto run = play("online.nsi", {"PLAN=install"}, host);
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
        const std::string log = run->log();
        EXPECT_THAT(log, Not(HasSubstr(password)));
        // The lines are there, with the URLs shown without it.
        EXPECT_THAT(log, HasSubstr("dynamic policy url: " + origin + "/p/"));
        EXPECT_THAT(log, HasSubstr("user country config response failed.policy_url: " + origin +
                                   "/missing/api/user_country"));
        EXPECT_THAT(log, HasSubstr("envConfig.dat domain https://" + origin.substr(7) + " is"));
        EXPECT_THAT(log, HasSubstr("download launcher file finish.url: " + origin +
                                   "/p/zerud/platform/launcher/dynamic/"));
        EXPECT_THAT(log, HasSubstr("\"download_url\":\"" + origin + "/packages/"));
        EXPECT_THAT(log, HasSubstr("download launcher file finish.url: " + origin +
                                   "/packages/Cindrath%20Launcher%20Setup.exe, retryCount: 1, "
                                   "code: 0"));
    }
}

TEST_F(InstallRunTest, InstallFolderIsAnAbsoluteFolderOfItsOwn) {
    serve();
    const std::string product = ProductName();
    const std::filesystem::path base = dir_ / "folders";
    ASSERT_TRUE(halvorin_test::WriteFile(base / "file.txt", "not a folder"));
    // "back\\": the name of a Windows folder with its final backslash.
    for (const char* folder : {"installed", "in\"stalled", "cwd/installed", "drive", "back\\"}) {
        std::filesystem::create_directories(base / folder);
    }
    // A relative "InstallLocation" would name a folder of the working folder.
    const std::filesystem::path testFolder = std::filesystem::current_path();
    std::filesystem::current_path(base / "cwd");
    const std::filesystem::path rootDefault = std::filesystem::path("/") / product;
    const bool rootDefaultExisted = std::filesystem::exists(rootDefault);
    // Enough free space everywhere, "/proc" included.
    standin::SetMachineSettingForTesting("free_space", "1099511627776");
    // One machine for every row (a new one would give the window the HWND of
    // this test's caller window): each row puts back what it changed.
    const std::filesystem::path defaultFolder = installFolder();
    const std::wstring programFilesKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::wstring programFiles = PULIB::GetProgramFiles64Dir();

    const std::string kDefault = "<default>";
    struct Row {
        const char* name;
        bool programFiles;        // the machine names its Program Files folder
        std::string systemDrive;  // $SystemDrive; empty: none
        std::string installed;    // the installed copy's "InstallLocation"; empty: none
        std::string typed;        // typed into the path field before the install
        std::string folder;       // where the package installs; empty: nowhere
        bool notice;              // the path notice shows
        const char* logged = nullptr;
    };
    const Row rows[] = {
        {"no Program Files folder and no system drive", false, "", "", "", "", true},
        // The system drive's folder: "C:\\<product>".
        {"no Program Files folder", false, (base / "drive").string(), "", "",
         (base / "drive" / product).string(), false},
        {"installed: relative", true, "", "installed", "", kDefault, false},
        {"installed: a file", true, "", (base / "file.txt").string(), "", kDefault, false},
        {"installed: a quote", true, "", (base / "in\"stalled").string(), "", kDefault, false},
        {"installed: a final separator", true, "", (base / "installed").string() + "/", "",
         (base / "installed").string(), false},
        {"installed: a final backslash", true, "", (base / "back\\").string(), "",
         (base / "back\\").string(), false},
        {"installed: cannot be written", true, "", "/proc", "", "", true,
         "the install folder cannot be written: /proc"},
        {"typed: a quote", true, "", "", (base / "a\"b").string(), kDefault, true},
        {"typed: a file", true, "", "", (base / "file.txt").string(), kDefault, true},
        {"typed: a final separator", true, "", "", (base / "games" / product).string() + "/",
         (base / "games" / product).string(), false},
        {"typed: cannot be made", true, "", "", "/proc", "", true,
         "the install folder cannot be created: /proc/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dir_ / "driver");
        std::filesystem::remove_all(defaultFolder);
        const ScopedVariable systemDrive("SystemDrive", row.systemDrive);
        PULIB::CRegistry machine;
        for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}}) {
            if (row.programFiles) {
                ASSERT_EQ(machine.SetValue(programFilesKey, L"ProgramW6432Dir", programFiles,
                                           REG_SZ, view),
                          ERROR_SUCCESS);
            } else {
                static_cast<void>(machine.Delete(programFilesKey, L"ProgramW6432Dir", false, view));
            }
        }
        static_cast<void>(machine.Delete(kInstallKey, L"InstallLocation", false, KEY_WOW64_64KEY));
        if (!row.installed.empty()) {
            ASSERT_EQ(machine.SetValue(kInstallKey, L"InstallLocation", Wide(row.installed), REG_SZ,
                                       KEY_WOW64_64KEY),
                      ERROR_SUCCESS);
        }
        const std::string folder = row.folder == kDefault ? defaultFolder.string() : row.folder;
        // What the package server served but country lookups.
        const auto downloads = [this] {
            size_t count = 0;
            for (const std::string& request : server_->requests()) {
                count += request.find("/api/user_country") == std::string::npos ? 1 : 0;
            }
            return count;
        };
        const size_t downloadsBefore = downloads();
        const size_t journalBefore = standin::ReadJournalForTesting("shell").size();

        std::string plan = "install";
        if (!row.typed.empty()) {
            plan = "path=" + PlanText(row.typed) + " install";
        }
        const auto run = start("online.nsi", {"PLAN=" + plan});
        // An install that stops at the main page, or a failure box, leaves
        // the window open: it is closed as the user would.
        bool closed = false;
        const bool ended = run->finish(std::chrono::seconds(90), [&] {
            const std::string seen = driverLog();
            const size_t notice = seen.find(kPathNotice);
            const bool stopped = row.folder.empty() && notice != std::string::npos &&
                                 seen.find("\nanswer ", notice) != std::string::npos;
            const bool failed = seen.find("failed. Please") != std::string::npos ||
                                seen.find("Installation failed.") != std::string::npos;
            if (!closed && (stopped || failed)) {
                closed = true;
                PostMessageW(FindWindowW(L"Qt5152QWindowIcon", Wide(product).c_str()),
                             WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        });
        ASSERT_TRUE(ended) << driverLog();
        EXPECT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_EQ(driverLog().find(kPathNotice) != std::string::npos, row.notice) << driverLog();
        if (row.logged != nullptr) {
            EXPECT_THAT(run->log(), HasSubstr(row.logged));
        }
        const std::string journal = standin::ReadJournalForTesting("shell").substr(journalBefore);
        if (folder.empty()) {
            EXPECT_THAT(journal, Not(HasSubstr("--install_path=")));
            EXPECT_EQ(downloads(), downloadsBefore) << "downloaded";
        } else {
            // A final backslash is doubled before the closing quote, so that
            // the package gets the folder whole, and its window as well.
            const std::string quoted = folder.back() == '\\' ? folder + "\\" : folder;
            EXPECT_THAT(journal, HasSubstr(" --install_path=\"" + quoted + "\" --updater_hwnd="));
            EXPECT_THAT(run->output(),
                        HasSubstr("[--install_path=" + folder + "] [--updater_hwnd="));
            EXPECT_TRUE(
                std::filesystem::exists(std::filesystem::path(folder) / "launcher-runs.log"));
        }
        if (!rootDefaultExisted && std::filesystem::exists(rootDefault)) {
            ADD_FAILURE() << "installed into " << rootDefault;
            std::filesystem::remove_all(rootDefault);
        }
    }
    std::filesystem::current_path(testFolder);
}

TEST_F(InstallRunTest, LinksAtTheDataFilesTemporaryNamesAreNotFollowed) {
    serve();
    const std::filesystem::path folder = installFolder();
    std::filesystem::create_directories(folder);
    const char* const names[] = {"gid.dat", "1001_conf.dat"};
    for (const char* name : names) {
        const std::filesystem::path target = dir_ / (std::string("outside-") + name);
        ASSERT_TRUE(halvorin_test::WriteFile(target, "kept"));
        std::filesystem::create_symlink(target, folder / (std::string(name) + ".tmp"));
    }

    const auto run =
        play("install.nsi", {"PLAN=install", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(halvorin_test::ReadFile(dir_ / (std::string("outside-") + name)), "kept");
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name)));
        EXPECT_FALSE(std::filesystem::exists(
            std::filesystem::symlink_status(folder / (std::string(name) + ".tmp"))));
    }
}

TEST_F(InstallRunTest, DeeplyNestedPublishedGamesAreRefusedWithoutACrash) {
    serve();
    const std::string games = std::string(32768, '[') + std::string(32768, ']');
    PluginRun::Options options{"install.nsi",
                               {"PLAN=install", std::string("LAUNCHER=") + HALVORIN_FAKE_LAUNCHER,
                                "PUBLISHED_GAMES=" + games, "OUT=" + (dir_ / "driver").string()}};
    options.plugins = kDrivenPlugins;
    options.stringSize = 1 << 17;
    PluginRun run(dir_ / "run", options);
    ASSERT_TRUE(run.finish()) << "nsis-host did not end";
    ASSERT_EQ(run.exitCode(), 0) << run.errors();
    EXPECT_THAT(run.log(), HasSubstr("published games nest deeper than"));
    // The configuration is written, and the launcher started.
    EXPECT_TRUE(std::filesystem::exists(installFolder() / "1001_conf.dat"));
    EXPECT_TRUE(std::filesystem::exists(installFolder() / "launcher-runs.log"));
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
        freshRun(row.name);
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
        EXPECT_EQ(Count(driver, "| Quit installation?"),
                  std::string(row.plan).find("install") == std::string::npos ? 1u : 0u);
        // The application stopped: "nsisExitEvent" ran once.
        const std::vector<std::string> details = run->details();
        EXPECT_EQ(std::count(details.begin(), details.end(), "exit event"), 1);
        EXPECT_EQ(std::filesystem::exists(installFolder() / "launcher-runs.log"), row.installed);
        // No partial package is left behind.
        EXPECT_FALSE(
            std::filesystem::exists(installFolder() / (std::string(kPackageName) + ".tmp")));
    }
}

// Escape on a failure box gives up as its first button does: back to the
// main page, where the window closes as usual.
TEST_F(InstallRunTest, EscapeOnAFailureBoxLeadsBackToTheMainPage) {
    struct Row {
        const char* name;
        std::map<std::string, std::string> environment;
        int failedPackageRequests;
        const char* box;
    };
    const Row rows[] = {
        {"the package exits with 3", {{"HALVORIN_FAKE_PACKAGE_EXIT_CODE", "3"}}, 0, kInstallFailed},
        {"the download fails", {}, 1000, kDownloadFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshRun(row.name);
        environment_ = row.environment;
        halvorin_fakes::PackageServer::Options options;
        options.failedPackageRequests = row.failedPackageRequests;
        serve(options);
        const auto run =
            play("online.nsi", {"PLAN=install answer=second,escape,second close-on-return=0"});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        const std::string driver = driverLog();
        EXPECT_THAT(driver, HasSubstr(row.box));
        const size_t escape = driver.find("answer escape\n");
        ASSERT_NE(escape, std::string::npos) << driver;
        EXPECT_NE(driver.find("page 0\n", escape), std::string::npos) << driver;
        EXPECT_THAT(driver, HasSubstr("| Quit installation?"));
        EXPECT_THAT(run->details(), ElementsAre("init 0", "drive 0", "exit event"));
    }
}

}  // namespace
