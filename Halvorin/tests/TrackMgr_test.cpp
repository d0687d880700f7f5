/*
 * These tests run the CTrackMgr singleton against a recording ITrackManager. A sent event runs on
 * the application's thread pool, is merged with the launcher header and is reported as its
 * category plus JSON text. So the tests wait for reports instead of reading them at once. SetUp
 * resets the init file, the options and the manager, so every test starts with no track manager
 * until setTrackManagerForTesting installs the recorder. The tests cover the header's values,
 * dropping events before init and after stop, invalid UTF-8, the merge rule, the SDK configuration
 * that init builds, and the events that the install and uninstall services send.
 */
#include "trackmgr/TrackMgr.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BaseWindow.h"
#include "InstallGuid.h"
#include "InstallService.h"
#include "LauncherApp.h"
#include "ServerHostList.h"
#include "TrackLib/ITrackManager.h"
#include "UninstallLayout.h"
#include "UninstallService.h"
#include "WindowEvents.h"
#include "datamgr/LauncherInitMgr.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "pulib/Registry.h"
#include "pulib/ThreadPool.h"
#include "tqo/common/Conf.h"
#include "trackmgr/TrackEvents.h"
#include "windows.h"

namespace {

// Keeps what it is asked to report; refuses after release.
class RecordingTrackManager : public PRX_TRACK_DELEGATE::ITrackManager {
public:
    // Every call is counted, refused ones too, so the stop test can tell an event that never
    // reached report from one that was refused after release.
    bool report(std::string name, std::string jsonText) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++attempts_;
        if (released_) {
            return false;
        }
        reports_.emplace_back(std::move(name), std::move(jsonText));
        return true;
    }
    bool release() override {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        return true;
    }
    std::string getLogSessionId() override { return {}; }

    // This returns a copy taken under the lock, so the test thread can iterate while pool threads
    // keep reporting.
    std::vector<std::pair<std::string, std::string>> reports() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    int attempts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return attempts_;
    }
    bool isReleased() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return released_;
    }

private:
    // Pool threads call report while the test thread reads. The mutex guards all three fields and
    // is mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> reports_;
    int attempts_ = 0;
    bool released_ = false;
};

class TrackMgrTest : public ::testing::Test {
protected:
    // The init file fixes env prod and region global, and the options fix gid and version. These
    // give the header values that the first test spells out.
    void SetUp() override {
        CLauncherInitMgr::getInstance().resetForTesting();
        ASSERT_TRUE(CLauncherInitMgr::getInstance().parse(
            R"({"channel_name":"chan","env":"prod","region":"global"})"));
        const auto options = CLauncherApp::instance().getOptions();
        options->version = QStringLiteral("2.1.0");
        options->versionCode = 2100;
        options->gid = QStringLiteral("g-1");
        options->lang = QStringLiteral("en");
        // Resetting before a recorder is made drops any manager and header left by an earlier
        // test.
        mgr().resetForTesting();
        manager_ = std::make_shared<RecordingTrackManager>();
    }
    void TearDown() override { mgr().resetForTesting(); }

    static CTrackMgr& mgr() { return CTrackMgr::getInstance(); }

    // Sends the event and waits for its report.
    std::pair<std::string, std::string> sendAndWait(
        std::shared_ptr<PRX_TRACK_DELEGATE::INAction> event) {
        // Counting first lets the wait see this event's report even when earlier ones exist. The
        // last report is taken as this one, since no other send is in flight.
        const size_t before = manager_->reports().size();
        mgr().sendEvent(std::move(event));
        EXPECT_TRUE(halvorin_test::WaitFor([&] { return manager_->reports().size() > before; }));
        const auto reports = manager_->reports();
        // On a timeout, an empty pair makes the caller's checks fail instead of reading a report
        // that is not there.
        return reports.size() > before ? reports.back()
                                       : std::make_pair(std::string(), std::string());
    }

    std::shared_ptr<RecordingTrackManager> manager_;
};

TEST_F(TrackMgrTest, EveryEventCarriesTheLauncherHeader) {
    mgr().setTrackManagerForTesting(manager_);
    const auto [name, text] = sendAndWait(std::make_shared<CTrackUninstallerShowPage>(1, 0));
    EXPECT_EQ(name, "revudovide_uninstall");
    // The 6 uninstall members and the 7 header members make 13 sorted keys. app_phase "1" follows
    // env prod, sdk_region maps from "global", and app_version stays "-1" until an installed
    // version is set.
    EXPECT_EQ(text,
              R"({"action":"page_uninstall","app_phase":"1","app_version":"-1",)"
              R"("app_version_code":0,"channel_name":"chan","del_game_data":0,"del_user_info":1,)"
              R"("extend":"","gid":"g-1","orsand_id":"","reason":"","result":0,)"
              R"("sdk_region":"orsand_global"})");

    // The header was filled once: later changes of the init file do not reach it,
    // an installed version does.
    ASSERT_TRUE(CLauncherInitMgr::getInstance().parse(R"({"channel_name":"other"})"));
    // The channel is reparsed and the installed version set after the header was built. Only the
    // version must show in the next event.
    mgr().setInstalledVersion("3.0.0", 300);
    const auto [name2, text2] = sendAndWait(
        std::make_shared<CTrackInstallerStart>(2100, 1, "2.1.0", "revudovide_normal_install"));
    EXPECT_EQ(name2, "revudovide_install");
    const auto merged = nlohmann::json::parse(text2);
    // 15 = the installer event's 8 members plus the header's 7.
    EXPECT_EQ(merged.size(), 15u);
    EXPECT_EQ(merged["channel_name"], "chan");
    EXPECT_EQ(merged["app_version"], "3.0.0");
    EXPECT_EQ(merged["app_version_code"], 300);
}

// In the rows, env uat and dev give phase "2" and prod gives "1". An unknown region gives an empty
// sdk_region. An installed copy with an empty version falls back to the options' 2.1.0 and 2100,
// ignoring the code 7 passed in.
TEST_F(TrackMgrTest, HeaderFollowsEnvironmentRegionAndInstalledVersion) {
    struct Row {
        const char* name;
        const char* init;
        bool installed;
        std::string installedVersion;
        std::string phase;
        std::string region;
        std::string version;
        int64_t versionCode;
    };
    const Row rows[] = {
        {"uat, unknown region, no installed launcher", R"({"env":"uat","region":"kr"})", false, "",
         "2", "", "-1", 0},
        {"dev, cn, installed with a version", R"({"env":"dev","region":"cn"})", true, "1.0.0", "2",
         "orsand_official", "1.0.0", 7},
        {"prod, cindrath, installed without a version", R"({"env":"prod","region":"cindrath"})",
         true, "", "1", "cindrath", "2.1.0", 2100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The manager is reset for every row, and the init file is parsed before the recorder is
        // installed, so the header is built from this row's values.
        mgr().resetForTesting();
        ASSERT_TRUE(CLauncherInitMgr::getInstance().parse(row.init));
        mgr().setTrackManagerForTesting(manager_);
        if (row.installed) {
            mgr().setInstalledVersion(row.installedVersion, 7);
        }
        const auto merged = nlohmann::json::parse(
            sendAndWait(std::make_shared<CTrackUninstallerFinish>(0, 0)).second);
        EXPECT_EQ(merged["app_phase"], row.phase);
        EXPECT_EQ(merged["sdk_region"], row.region);
        EXPECT_EQ(merged["app_version"], row.version);
        EXPECT_EQ(merged["app_version_code"], row.versionCode);
    }
}

TEST_F(TrackMgrTest, EventsBeforeInitAndAfterStopAreDroppedAndQueuedOnesReported) {
    // No manager is installed yet, so this event is dropped; the final attempts count of 1 proves
    // it never reached report.
    mgr().sendEvent(std::make_shared<CTrackUninstallerCancel>(1, 1));
    mgr().setTrackManagerForTesting(manager_);

    // Both pool workers wait, so the next event is still queued when the stop
    // begins; they go on once the stop has turned new events away.
    std::mutex mutex;
    // The two gate tasks block the pool's two workers on this condition, so the event sent next
    // stays queued.
    std::condition_variable condition;
    bool open = false;
    const auto pool = CLauncherApp::instance().threadPool();
    ASSERT_TRUE(pool);
    std::vector<std::future<void>> gates;
    for (int i = 0; i < 2; ++i) {
        gates.push_back(pool->Enqueue([&] {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [&] { return open; });
        }));
        ASSERT_TRUE(gates.back().valid());
    }
    mgr().sendEvent(std::make_shared<CTrackUninstallerCancel>(1, 1));
    // The opener waits until stop has disabled the manager, and only then lets the workers go. So
    // the queued event runs after the stop began, and the stop must let it finish before the
    // release.
    std::thread opener([&] {
        const bool stopping = halvorin_test::WaitFor([] { return !mgr().isEnabledForTesting(); });
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        condition.notify_all();
        EXPECT_TRUE(stopping);
    });
    // stop blocks this thread, so the gates have to be opened from the other thread.
    mgr().stop();
    opener.join();
    EXPECT_TRUE(manager_->isReleased());
    for (std::future<void>& gate : gates) {
        // Each gate task must end within 30 seconds, which shows the workers were freed.
        EXPECT_EQ(gate.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    // The queued event reached the manager before its release; the one sent
    // after the stop never reaches it.
    EXPECT_EQ(manager_->reports().size(), 1u);
    mgr().sendEvent(std::make_shared<CTrackUninstallerCancel>(1, 1));
    mgr().stop();  // a second stop is harmless
    // One attempt in all: events sent before init or after stop never call report, not even to be
    // refused.
    EXPECT_EQ(manager_->attempts(), 1);
}

// The byte 0xFF is not valid UTF-8. The event is still reported, with that byte replaced by the
// UTF-8 encoding of U+FFFD.
TEST_F(TrackMgrTest, TextThatIsNotUtf8IsStillReported) {
    mgr().setTrackManagerForTesting(manager_);
    auto event = std::make_shared<CTrackInstallerOpen>(2100, 2, "2.1.0", "s");
    event->result = 740;
    event->reason = "start failed: \xFF";
    const auto merged = nlohmann::json::parse(sendAndWait(event).second);
    EXPECT_EQ(merged["reason"], "start failed: \xEF\xBF\xBD");
    EXPECT_EQ(merged["result"], 740);
}

// A null value in the header removes its key rather than storing null, so {"a":1,"b":null} merged
// into {} leaves only "a".
TEST_F(TrackMgrTest, MergeHeaderIsAMergePatch) {
    nlohmann::json event = nlohmann::json::object();
    EXPECT_TRUE(CTrackMgr::mergeHeader(event, {{"a", 1}, {"b", nullptr}}));
    EXPECT_EQ(event, (nlohmann::json{{"a", 1}}));
}

// In the configuration that init fills, env "test" maps to sdk_env "dev" and region "cn" to
// orsand_official. The user agent is "TQR/v" plus the version, and lang comes from SetUp. The
// signing key equals the non-production one.
TEST_F(TrackMgrTest, InitBuildsTheStartUpHeader) {
    halvorin_test::TempDir folder;
    CLauncherInitMgr::getInstance().resetForTesting();
    // An environment without app-API hosts: nothing is asked of the network.
    ASSERT_TRUE(CLauncherInitMgr::getInstance().parse(
        R"({"channel_name":"chan","env":"test","region":"cn"})"));
    // The host list is loaded here so that conf's hosts are compared with the same list; whether
    // the load succeeds is ignored.
    static_cast<void>(CServerHostList::instance().load());
    const auto options = CLauncherApp::instance().getOptions();
    options->logSdkDir = QString::fromStdString(folder.path().string());
    options->version = QStringLiteral("1.0");

    // The manager is stopped at the end, which releases whatever manager init set up.
    EXPECT_TRUE(mgr().init());
    const auto conf = tqo::Conf::instance();
    EXPECT_EQ(conf->sdk_env, "dev");
    EXPECT_EQ(conf->app_version, "1.0");
    EXPECT_EQ(conf->user_agent, "TQR/v1.0");
    EXPECT_EQ(conf->lang, "en");
    EXPECT_EQ(conf->sdk_region, "orsand_official");
    EXPECT_EQ(conf->idfa, CInstallGuid::instance().get());
    EXPECT_FALSE(conf->idfa.empty());
    EXPECT_EQ(conf->sdk_hosts, CServerHostList::instance().hosts());
    EXPECT_EQ(conf->sdk_host, "");
    EXPECT_EQ(conf->sign_key, conf->sign_key_nonprod);
    mgr().stop();
}

// A window that counts the uninstall service's finished pages.
class FinishWindow : public IBaseWindow {
public:
    FinishWindow() { initUI(); }
    void initUI() override {}
    void onCloseButtonClicked() override {}
    int finished = 0;

protected:
    // Only the finish-page event counts; every other posted event is ignored.
    void customEvent(QEvent* event) override {
        finished += dynamic_cast<CShowUninstallFinishPageEvent*>(event) != nullptr ? 1 : 0;
    }
};

// The page event reports fixed flags (user info 1, game data 0). The start event carries the
// choices: no user data gives del_user_info 0, and deleting games gives del_game_data 1.
TEST_F(TrackMgrTest, UninstallServiceReportsItsSteps) {
    mgr().setTrackManagerForTesting(manager_);
    FinishWindow window;
    CUninstallService service(&window);
    service.init();
    service.uninstall(false, true);
    ASSERT_TRUE(uninstall_test::RunEventsUntil([&] { return window.finished > 0; }));
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return manager_->reports().size() == 2; }));
    // The pool's two workers report in either order.
    std::map<std::string, nlohmann::json> byAction;
    for (const auto& report : manager_->reports()) {
        const auto event = nlohmann::json::parse(report.second);
        byAction[event["action"].get<std::string>()] = event;
    }
    ASSERT_EQ(byAction.count("page_uninstall"), 1u);
    EXPECT_EQ(byAction["page_uninstall"]["del_user_info"], 1);
    EXPECT_EQ(byAction["page_uninstall"]["del_game_data"], 0);
    ASSERT_EQ(byAction.count("click_uninstall_start"), 1u);
    EXPECT_EQ(byAction["click_uninstall_start"]["del_user_info"], 0);
    EXPECT_EQ(byAction["click_uninstall_start"]["del_game_data"], 1);
}

// Keeps nothing: the install service posts its page events here.
class QuietWindow : public IBaseWindow {
public:
    QuietWindow() { initUI(); }
    void initUI() override {}
    void onCloseButtonClicked() override {}
};

// Per row, type 2 without an installed copy gives the install category and package_type 2. An
// installed 1.9.0 with type 0 gives the update category and package_type 1. The key name ends in
// "chan", the channel from SetUp.
TEST_F(TrackMgrTest, InstallServiceReportsItsStepsByMode) {
    halvorin_test::TempDir folder;
    const std::wstring installKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_chan_is1";
    struct Row {
        const char* name;
        bool installed;  // an older copy, version "1.9.0" (1900)
        int32_t type;
        std::string category;
        std::vector<std::string> actions;  // show page, start, cancel, finish, open
    };
    const Row rows[] = {
        {"fresh online install",
         false,
         2,
         "revudovide_install",
         {"page_install", "click_install_start", "cancel_install", "get_install_result",
          "click_install_open"}},
        {"update by the script",
         true,
         0,
         "revudovide_update",
         {"page_update", "click_revudovide_update_launcher", "cancel_install",
          "get_revudovide_update_result", "click_revudovide_update_open"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mgr().resetForTesting();
        // A fresh recorder per row makes the count of five belong to this row alone.
        manager_ = std::make_shared<RecordingTrackManager>();
        mgr().setTrackManagerForTesting(manager_);
        CLauncherApp::instance().getOptions()->type = row.type;
        if (row.installed) {
            // Writing the install location and DisplayVersion under the channel's uninstall key is
            // what makes the service see an installed copy, and puts "1.9.0" into the header's
            // app_version.
            const std::wstring location = (folder.path() / "installed").wstring();
            std::filesystem::create_directories(location);
            PULIB::CRegistry registry;
            ASSERT_EQ(registry.SetValue(installKey, L"InstallLocation", location, REG_SZ,
                                        KEY_WOW64_64KEY),
                      ERROR_SUCCESS);
            ASSERT_EQ(
                registry.SetValue(installKey, L"DisplayVersion", L"1.9.0", REG_SZ, KEY_WOW64_64KEY),
                ERROR_SUCCESS);
        }
        QuietWindow window;
        // Constructing the service sends the page event, so with the four calls below five events
        // are expected.
        CInstallService service(&window);  // shows its page
        service.sendStartEvent();
        service.sendCancelEvent();
        service.sendFinishEvent();
        service.sendOpenEvent(2, "open launcher failed. msg: Launcher.exe");
        ASSERT_TRUE(halvorin_test::WaitFor([&] { return manager_->reports().size() == 5; }));

        std::map<std::string, std::pair<std::string, nlohmann::json>> byAction;
        for (const auto& [name, text] : manager_->reports()) {
            const auto event = nlohmann::json::parse(text);
            byAction[event["action"].get<std::string>()] = {name, event};
        }
        for (const std::string& action : row.actions) {
            SCOPED_TRACE(action);
            ASSERT_EQ(byAction.count(action), 1u);
            const auto& [name, event] = byAction[action];
            // The cancel event keeps the install category even in update mode.
            EXPECT_EQ(name, action == "cancel_install" ? "revudovide_install" : row.category);
            EXPECT_EQ(event["dest_app_version"], "2.1.0");
            EXPECT_EQ(event["dest_app_version_code"], 2100);
            EXPECT_EQ(event["package_type"], row.type == 2 ? 2 : 1);
            EXPECT_EQ(event["app_version"], row.installed ? "1.9.0" : "-1");
            if (name == "revudovide_update") {
                // Update events carry update_source equal to CInstallService::Upgrade in place of
                // source.
                EXPECT_EQ(event["update_source"], CInstallService::Upgrade);
            } else {
                EXPECT_EQ(event["source"], "revudovide_normal_install");
            }
        }
        // The open event carries the result code and reason passed to sendOpenEvent, while the
        // start event reports result 0.
        const nlohmann::json& open = byAction[row.actions.back()].second;
        EXPECT_EQ(open["result"], 2);
        EXPECT_EQ(open["reason"], "open launcher failed. msg: Launcher.exe");
        EXPECT_EQ(byAction[row.actions[1]].second["result"], 0);
    }
}

}  // namespace
