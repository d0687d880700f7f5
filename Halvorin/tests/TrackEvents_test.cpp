/*
 * These tests check the tracking event classes and the launcher event header. Each leaf event
 * fixes its category and its action. Its toJson writes the action and its numbers in sorted key
 * order, without the category. fromJson reads only the shared base members. The header starts from
 * defaults, maps a few exact region names and reads its own fields back.
 */
#include "trackmgr/TrackEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "trackmgr/LauncherEventHeader.h"

namespace {

using nlohmann::json;
using PRX_TRACK_DELEGATE::INAction;

// The category lives only in the member and never in the JSON, so it can travel beside the text as
// the report's name.
TEST(TrackEventsTest, EveryLeafFixesCategoryAndAction) {
    struct Row {
        std::function<std::shared_ptr<INAction>()> make;
        const char* category;
        const char* action;
    };
    // The installer constructors take (version code, package type, version, source). The updaters
    // take (version code, update source, package type, version). The uninstallers take (delete
    // user info, delete game data), as the later tests show.
    const Row rows[] = {
        {[] { return std::make_shared<CTrackInstallerShowPage>(1, 1, "v", "s"); },
         "revudovide_install", "page_install"},
        {[] { return std::make_shared<CTrackInstallerStart>(1, 1, "v", "s"); },
         "revudovide_install", "click_install_start"},
        {[] { return std::make_shared<CTrackInstallerCancel>(1, 1, "v", "s"); },
         "revudovide_install", "cancel_install"},
        {[] { return std::make_shared<CTrackInstallerFinish>(1, 1, "v", "s"); },
         "revudovide_install", "get_install_result"},
        {[] { return std::make_shared<CTrackInstallerOpen>(1, 1, "v", "s"); }, "revudovide_install",
         "click_install_open"},
        {[] { return std::make_shared<CTrackUpdaterShowPage>(1, 1, 1, "v"); }, "revudovide_update",
         "page_update"},
        {[] { return std::make_shared<CTrackUpdaterStart>(1, 1, 1, "v"); }, "revudovide_update",
         "click_revudovide_update_launcher"},
        {[] { return std::make_shared<CTrackUpdaterFinish>(1, 1, 1, "v"); }, "revudovide_update",
         "get_revudovide_update_result"},
        {[] { return std::make_shared<CTrackUpdaterOpen>(1, 1, 1, "v"); }, "revudovide_update",
         "click_revudovide_update_open"},
        {[] { return std::make_shared<CTrackUninstallerShowPage>(1, 0); }, "revudovide_uninstall",
         "page_uninstall"},
        {[] { return std::make_shared<CTrackUninstallerStart>(1, 0); }, "revudovide_uninstall",
         "click_uninstall_start"},
        {[] { return std::make_shared<CTrackUninstallerCancel>(1, 0); }, "revudovide_uninstall",
         "uninstall_cancel"},
        {[] { return std::make_shared<CTrackUninstallerFinish>(1, 0); }, "revudovide_uninstall",
         "get_uninstall_result"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // The factory builds a fresh event per row, so no row sees another's state.
        const std::shared_ptr<INAction> event = row.make();
        EXPECT_EQ(event->category, row.category);
        EXPECT_EQ(event->toJson()["action"], row.action);
        EXPECT_FALSE(event->toJson().contains("category"));
    }
}

// nlohmann::json keeps object keys sorted, so dump gives the members alphabetically. That is
// action, the two destination versions, extend, package_type, reason, result and source, with
// result 0 and the texts empty by default.
TEST(TrackEventsTest, InstallEventSerialisesItsEightMembersInKeyOrder) {
    const auto event =
        std::make_shared<CTrackInstallerStart>(2100, 1, "2.1.0", "revudovide_normal_install");
    EXPECT_EQ(event->toJson().dump(),
              R"({"action":"click_install_start","dest_app_version":"2.1.0",)"
              R"("dest_app_version_code":2100,"extend":"","package_type":1,"reason":"",)"
              R"("result":0,"source":"revudovide_normal_install"})");
    // A negative version code is written as given; it is not clamped.
    EXPECT_EQ(CTrackInstallerShowPage(-1, 2, "", "s").toJson()["dest_app_version_code"], -1);
}

// An updater writes update_source in place of source and still has eight members. result and
// reason set after construction appear in the output.
TEST(TrackEventsTest, UpdateAndUninstallEventsCarryNumbers) {
    CTrackUpdaterOpen open(2100, 3, 2, "2.1.0");
    open.result = 740;
    open.reason = "start failed";
    const json update = open.toJson();
    EXPECT_EQ(update.size(), 8u);
    EXPECT_EQ(update["update_source"], 3);
    EXPECT_EQ(update["package_type"], 2);
    EXPECT_EQ(update["result"], 740);
    EXPECT_EQ(update["reason"], "start failed");

    // The flags become 0/1: true for the first argument gives del_user_info 1, false for the
    // second gives del_game_data 0.
    const json uninstall = CTrackUninstallerStart(true, false).toJson();
    EXPECT_EQ(uninstall.dump(),
              R"({"action":"click_uninstall_start","del_game_data":0,"del_user_info":1,)"
              R"("extend":"","reason":"","result":0})");
}

// fromJson returns true and takes extend, but it leaves the source from the constructor ("s")
// unchanged despite the "y" in the input.
TEST(TrackEventsTest, FromJsonReadsOnlyTheBaseMembers) {
    CTrackInstallerFinish event(1, 1, "v", "s");
    EXPECT_TRUE(event.fromJson(json{{"source", "y"}, {"extend", "e"}}));
    EXPECT_EQ(event.source, "s");
    EXPECT_EQ(event.extend, "e");
}

// A fresh header writes app_version "-1" and version code 0, with every other text empty.
TEST(LauncherEventHeaderTest, DefaultsAndRegionNames) {
    PRX_TRACK_DELEGATE::LauncherEventHeader header;
    EXPECT_EQ(header.toJson().dump(),
              R"({"app_phase":"","app_version":"-1","app_version_code":0,"channel_name":"",)"
              R"("gid":"","orsand_id":"","sdk_region":""})");
    struct Row {
        const char* region;
        const char* expected;
    };
    // Only the exact lowercase names map. An uppercase, empty or unknown region leaves the
    // previous value, which the "before" marker detects.
    const Row rows[] = {{"cn", "orsand_official"},
                        {"global", "orsand_global"},
                        {"cindrath", "cindrath"},
                        {"CN", "before"},
                        {"", "before"},
                        {"kr", "before"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.region);
        header.sdk_region = "before";
        header.setSdkRegion(row.region);
        EXPECT_EQ(header.sdk_region, row.expected);
    }
    PRX_TRACK_DELEGATE::LauncherEventHeader read;
    EXPECT_TRUE(read.fromJson(json{{"app_version", "3.0"}, {"app_version_code", 30}}));
    EXPECT_EQ(read.app_version, "3.0");
    EXPECT_EQ(read.app_version_code, 30);
}

}  // namespace
