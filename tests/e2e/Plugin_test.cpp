// The plug-in as an installer script drives it through nsis-host: the
// start-up and its failures, the stop, the script callbacks and the exports
// that need no window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "PluginRun.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "pulib/Registry.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace e2e;

// Every test gets a temporary folder of its own, and every run inside it gets a subfolder numbered
// by runs_.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // English, whatever the machine running the tests speaks.
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
    }

    // Plays the script to its end; the run's files go to a folder of its own.
    std::unique_ptr<PluginRun> play(const PluginRun::Options& options) {
        // Numbering gives run0, run1 and so on, so runs of one test, and the rows of a table,
        // never share a transcript, output or home folder.
        auto run = std::make_unique<PluginRun>(dir_ / ("run" + std::to_string(runs_++)), options);
        EXPECT_TRUE(run->process().started());
        // The run is returned even when it did not end within finish's default of 90 seconds, so
        // the test's own checks still see its files.
        EXPECT_TRUE(run->finish()) << "nsis-host did not end";
        return run;
    }

    halvorin_test::TempDir dir_{"plugin-test"};
    int runs_ = 0;
};

TEST_F(PluginTest, StartsWithTenValuesAndEveryStopFiresTheExitEvent) {
    const auto run = play({"startup.nsi"});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    // Both stops must each fire the exit event and push 0. The event list repeats the five stop
    // entries twice, so a second stop that skipped the OnExit callback would fail.
    EXPECT_THAT(run->details(),
                ElementsAre("init 0", "exit event", "stop 0", "exit event", "stop 0"));
    const char* const stop[] = {"call Halvorin::NsStopLauncher",
                                "callback begin OnExit thread=main", "callback end OnExit",
                                "plugin-pushed \"0\"", "return Halvorin::NsStopLauncher"};
    EXPECT_THAT(PluginEvents(run->transcript()),
                ElementsAre("call Halvorin::NsInit", "register-callback Halvorin = 0",
                            "plugin-pushed \"0\"", "return Halvorin::NsInit",
                            "call Halvorin::NsRegisterEvent", "plugin-pushed \"0\"",
                            "return Halvorin::NsRegisterEvent", stop[0], stop[1], stop[2], stop[3],
                            stop[4], stop[0], stop[1], stop[2], stop[3], stop[4], "exit 0"));

    // The log file of the channel, below the user's home folder, with the
    // start-up record, closed by the first stop.
    const std::string log = run->log();
    ASSERT_FALSE(log.empty()) << "no log file below " << run->home();
    // The start-up record must appear once with these fields in this order. The channel name may
    // be any text without a closing bracket, the line number any digits, and the record must end
    // with CRLF.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\[I\] \[timber\] \[LauncherApp\.cpp:\d+\] \[CLauncherApp::init\] )"
                        R"(channelName\[[^\]]+\], version\[1\.2\.3\], type\[0\], gid\[gid1\], )"
                        R"(hwnd\[0\]\r\n)")))
        << log;
    EXPECT_THAT(log, HasSubstr("[CLauncherApp::initLanguage] locale lang: en.\r\n"));
    EXPECT_THAT(log, HasSubstr("End of log."));
    EXPECT_EQ(run->logFile().parent_path().parent_path().parent_path(), run->home() / "TQR");
    EXPECT_TRUE(std::filesystem::is_directory(run->logFile().parent_path().parent_path() /
                                              "alilog" / "platform"));
}

TEST_F(PluginTest, StartUpFailuresPushMinusOne) {
    struct Row {
        const char* name;
        const char* plugins;      // folder below the variants
        const char* logContains;  // null: no log file at all
    };
    // Each row names a broken plug-in variant and what its failed start-up should leave behind. A
    // null logContains means that start-up stopped before any log file existed.
    const Row rows[] = {
        {"no resource collection", "no-resource", nullptr},
        {"init file that cannot be deciphered", "broken-init", nullptr},
        {"no translation of the language", "no-translation", "[E] [timber] [LauncherApp.cpp:"},
        {"init file with an empty channel name", "no-channel", nullptr},
        // "<home>/TQR/.." would make the home folder the per-user folder.
        {"init file whose channel name goes up", "up-channel", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PluginRun::Options options{"startup.nsi"};
        options.plugins = kBrokenPlugins / row.plugins;
        const auto run = play(options);
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        // Only the first detail is checked, because it is the start-up's result; what the script
        // prints after a failed start-up is not part of this test.
        EXPECT_EQ(run->details().front(), "init -1");
        if (row.logContains == nullptr) {
            EXPECT_TRUE(run->logFile().empty()) << run->logFile();
        } else {
            // When a log exists, it must hold both the row's error record and the translator
            // failure.
            EXPECT_THAT(run->log(), HasSubstr(row.logContains));
            EXPECT_THAT(run->log(), HasSubstr("init translator failed"));
        }
    }
}

TEST_F(PluginTest, WindowsAfterAFailedStartUpShowNothing) {
    struct Row {
        const char* plugins;  // folder below the variants
        const char* kind;     // NsShow<kind>Wnd
    };
    // Each row pairs a failed start-up with a window kind. The script shows that kind through
    // NsShow<kind>Wnd, and the show must push -1 at once.
    const Row rows[] = {
        {"no-translation", "Install"},
        {"no-translation", "Uninstall"},
        {"no-channel", "Install"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.plugins) + " " + row.kind);
        PluginRun::Options options{"show_window.nsi", {std::string("KIND=") + row.kind}};
        options.plugins = kBrokenPlugins / row.plugins;
        // A window would keep the host running until it closed.
        const auto run = play(options);
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(run->details(), ElementsAre("init -1", "show -1"));
    }
}

TEST_F(PluginTest, StartUpValuesThatAreNoNumbersAreLoggedAndIgnored) {
    struct Row {
        const char* hwnd;
        const char* gameId;
        const char* hwndInLog;  // what the start-up record shows
        const char* logged;     // null: nothing more
    };
    // 4294967297 is 2^32 + 1, so keeping its low 32 bits gives 1. 99999999999999999999 is above
    // the largest signed 64-bit value of about 9.22e18, so it is rejected like abc, and hwnd falls
    // back to 0. An empty hwnd also gives hwnd[0], and a bad game id is only logged while start-up
    // still returns 0.
    const Row rows[] = {
        {"1234", "1001", "hwnd[1234]", nullptr},
        {"-5", "1001", "hwnd[-5]", nullptr},
        {"4294967297", "1001", "hwnd[1]", nullptr},  // the low 32 bits
        {"abc", "1001", "hwnd[0]", "hwnd[abc] is not a 64-bit decimal number; ignored"},
        {"99999999999999999999", "1001", "hwnd[0]", "is not a 64-bit decimal number"},
        {"", "abc", "hwnd[0]", "setGameId fail"},
        {"", "99999999999999999999", "hwnd[0]", "setGameId fail"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.hwnd) + " / " + row.gameId);
        const auto run =
            play({"startup.nsi",
                  {std::string("HWND=") + row.hwnd, std::string("GAME_ID=") + row.gameId}});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_EQ(run->details().front(), "init 0");
        // The comma and space tie the match to the field list of the start-up record rather than
        // to any hwnd text elsewhere in the log.
        EXPECT_THAT(run->log(), HasSubstr(std::string(", ") + row.hwndInLog));
        if (row.logged != nullptr) {
            EXPECT_THAT(run->log(), HasSubstr(row.logged));
        }
    }
}

TEST_F(PluginTest, ExportsWithoutAWindowAndFromInsideTheExitEvent) {
    const auto before = std::chrono::system_clock::now();
    const auto run = play({"exports.nsi"});
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    const std::vector<std::string> details = run->details();
    // Index 6 and index 13 are the two time lines, one before the exit event and one inside it.
    // The two slices around index 6 cover the other thirteen details, so the count of 15 must
    // match exactly.
    ASSERT_EQ(details.size(), 15u) << ::testing::PrintToString(details);
    // The second registration of "nsisExitEvent" replaced the first; the
    // exports answer the same from inside it, where the translator is gone.
    EXPECT_THAT(std::vector<std::string>(details.begin(), details.begin() + 6),
                ElementsAre("init 0", "update 0", "path []", "progress 0", "text Confirm",
                            "text NO_SUCH_KEY"));
    // Inside the exit event the translator is gone, so the text export gives back the key itself,
    // INSTALL_MSGBOX_CONFIRM, instead of the English text Confirm.
    EXPECT_THAT(
        std::vector<std::string>(details.begin() + 7, details.end()),
        ElementsAre("exit event", "update 0", "path []", "progress 0",
                    "text INSTALL_MSGBOX_CONFIRM", "text NO_SUCH_KEY", details[13], "stop 0"));
    EXPECT_THAT(run->transcript(), Not(::testing::Contains("detail \"first\"")));
    // The seconds after time must fall within the run's wall-clock span. The span is widened by
    // one second at each end because to_time_t drops the fraction of a second.
    for (const std::string& line : {details[6], details[13]}) {
        const int64_t seconds = std::stoll(line.substr(std::strlen("time ")));
        EXPECT_GE(seconds, std::chrono::system_clock::to_time_t(before) - 1) << line;
        EXPECT_LE(seconds, std::chrono::system_clock::to_time_t(after) + 1) << line;
    }
}

TEST_F(PluginTest, ExportsBeforeTheStartUp) {
    // Without NsInit, the exports must leave the stack as the script left it. The script's
    // sentinel detail shows that, and the show still pushes -1.
    const auto run = play({"no_init.nsi"});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    // Nothing taken from the stack or put on it; no Qt application, no window.
    EXPECT_THAT(run->details(), ElementsAre("sentinel", "Game", "show -1"));
}

TEST_F(PluginTest, PushedTextIsCutToTheStringSize) {
    PluginRun::Options options{"texts.nsi"};
    // With a string size of 6, at most five characters of a pushed text survive; the brackets
    // around them come from the script.
    options.stringSize = 6;
    const auto run = play(options);
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    // " Retry " and "Disable" in English, five characters and the terminator.
    EXPECT_THAT(run->details(), ElementsAre("init 0", "[ Retr]", "[Disab]"));
}

TEST_F(PluginTest, ProgressValuesReachTheCallersWindowAsIntegersOfTheScript) {
    // CallerWindow stands for the caller's window and records every message that reaches it. Its
    // handle goes to the script as the HWND define.
    standin::CallerWindow caller;
    ASSERT_NE(caller.hwnd(), nullptr);
    const auto hwnd = reinterpret_cast<uintptr_t>(caller.hwnd());
    const auto run = play({"progress.nsi", {"HWND=" + std::to_string(hwnd)}});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->details(), ElementsAre("init 0", "progress 0"));

    // "0x" is hexadecimal, a leading "0" and an octal digit octal, the rest
    // decimal, each read up to the first character that does not fit.
    const int32_t expected[] = {0x1F, 017, -42, 42, 8, 0, -1};
    const auto messages = caller.messagesForTesting();
    // The counts must match exactly, so an extra message or a missing one fails before the values
    // are compared.
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        // Each value must be sent rather than posted, as WM_COPYDATA with tag 1 and a payload of
        // exactly four bytes. The payload is copied out with memcpy because it may not be aligned
        // for int32_t.
        EXPECT_TRUE(messages[i].sent);
        EXPECT_EQ(messages[i].message, static_cast<uint32_t>(WM_COPYDATA));
        EXPECT_EQ(messages[i].wParam, hwnd);  // the target's own handle
        EXPECT_EQ(messages[i].copyDataTag, 1u);
        ASSERT_EQ(messages[i].copyData.size(), sizeof(int32_t));
        int32_t value = 0;
        std::memcpy(&value, messages[i].copyData.data(), sizeof(value));
        EXPECT_EQ(value, expected[i]);
    }
}

TEST_F(PluginTest, ConfirmedLinkNameFollowsTheDesktopShortcuts) {
    struct Row {
        std::vector<std::string> shortcuts;
        const char* name;
        const char* confirmed;
    };
    // A taken name gets the next number above the highest one on the desktop: Game.lnk gives (1),
    // and Game.lnk with Game (3).lnk gives (4). The text %2 is kept literally. 2147483647 goes on
    // to 2147483648, so the count is not limited to 32 bits. The 99999999999 shortcut does not
    // count, and with no plain Game.lnk present the name stays as it is.
    const Row rows[] = {
        {{}, "Game", "Game"},
        {{"Game.lnk"}, "Game", "Game (1)"},
        {{"Game.lnk", "Game (3).lnk"}, "Game", "Game (4)"},
        {{"Game %2 (1).lnk"}, "Game %2", "Game %2 (2)"},
        {{"Game (2147483647).lnk"}, "Game", "Game (2147483648)"},
        {{"Game (99999999999).lnk"}, "Game", "Game"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.confirmed);
        // A fresh machine folder per row gives an empty common desktop, so each row sees only its
        // own shortcuts. The language is set again after it rather than left to SetUp.
        const auto desktop = halvorin_test::FreshMachineFolder() / "common_desktop";
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        for (const std::string& shortcut : row.shortcuts) {
            ASSERT_TRUE(halvorin_test::WriteFile(desktop / shortcut, "L"));
        }
        const auto run = play({"shell.nsi", {std::string("LINK_NAME=") + row.name}});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        // at(1) throws instead of reading past the end when the script printed fewer than two
        // details.
        EXPECT_EQ(run->details().at(1), std::string("link [") + row.confirmed + "]");
    }
}

TEST_F(PluginTest, BroadcastGoesToEveryWindowAndTheShell) {
    const auto run = play({"shell.nsi"});
    ASSERT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_EQ(run->details().at(2), "broadcast 0");
    // The shell-change journal must hold the notification value 0x08000000, and the broadcast
    // journal the text Environment.
    EXPECT_THAT(standin::ReadJournalForTesting(standin::kShellChangeJournal),
                HasSubstr("0x08000000"));
    EXPECT_THAT(standin::ReadJournalForTesting(standin::kBroadcastJournal),
                HasSubstr("Environment"));
}

TEST_F(PluginTest, KillProcessEndsTheProgramsOfThatNameInThatFolder) {
    // A program of a name that nothing else on the machine runs.
    const auto folder = dir_ / "bin";
    std::filesystem::create_directories(folder);
    // The process id in the name keeps a program of the same name from anything else on the
    // machine out of the test.
    const std::string name = "halvorin-kill-target-" + std::to_string(::getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    // owner_all sets the execute bit that the copy needs to run.
    std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
    halvorin_test::ChildProcess::Options program;
    program.arguments = {(folder / name).string(), "600"};
    halvorin_test::ChildProcess target(program);
    ASSERT_TRUE(target.started());

    // Both runs report kill 0, so only whether the target is still running tells the wrong folder
    // apart from the right one.
    const auto elsewhere = play({"shell.nsi", {"KILL_NAME=" + name, "KILL_FOLDER=/usr/bin"}});
    EXPECT_EQ(elsewhere->details().at(3), "kill 0");
    EXPECT_FALSE(target.hasEnded());

    const auto run = play({"shell.nsi", {"KILL_NAME=" + name, "KILL_FOLDER=" + folder.string()}});
    EXPECT_EQ(run->details().at(3), "kill 0");
    EXPECT_TRUE(target.waitForExit(std::chrono::seconds(30)));
}

// A script that ends without a stop: when the installer tells the plug-in
// that it unloads it, the plug-in stops everything that runs in it (the
// pools, the analytics, the log's writer), closing its log, and calls the
// finished script back no more; nothing of it runs on once it is unloaded.
TEST_F(PluginTest, UnloadAtTheEndStopsWhatRunsInThePlugin) {
    // On X11 the Qt application reads the display's events on a thread of its
    // own, which must end with the plug-in too.
    halvorin_test::ChildProcess xvfb({{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
                                       "640x480x24", "-nolisten", "tcp"},
                                      {},
                                      {},
                                      dir_ / "xvfb.out",
                                      dir_ / "xvfb.err"});
    // Xvfb with -displayfd 1 writes the display number it chose to its standard output, which goes
    // to xvfb.out. The wait loops until that first line is there and not empty.
    ASSERT_TRUE(xvfb.started());
    std::string display;
    ASSERT_TRUE(halvorin_test::WaitFor([&] {
        std::ifstream out(dir_ / "xvfb.out");
        return static_cast<bool>(std::getline(out, display)) && !display.empty();
    }));
    struct Row {
        const char* type;
        std::map<std::string, std::string> environment;
    };
    // Type 0 and type 1 run on the default Qt platform; the third row runs type 0 on xcb against
    // the Xvfb display. SCOPED_TRACE reads QT_QPA_PLATFORM only for rows with an environment,
    // since at would throw on an empty map.
    const Row rows[] = {
        {"0", {}},
        {"1", {}},
        {"0", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + display}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) +
                     (row.environment.empty() ? "" : " " + row.environment.at("QT_QPA_PLATFORM")));
        PluginRun::Options options{"unload.nsi", {std::string("TYPE=") + row.type}};
        options.environment = row.environment;
        const auto run = play(options);
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_THAT(run->details(), ElementsAre("init 0", "text Disable"));
        const std::vector<std::string> transcript = run->transcript();
        // The unload line is searched for only after the callback line, so the two must come in
        // that order. The transcript must end with the exit, and the log must be closed.
        const auto told =
            std::find(transcript.begin(), transcript.end(), "plugin-callback Halvorin unload = 0");
        ASSERT_NE(told, transcript.end());
        EXPECT_NE(std::find(told, transcript.end(), "unload Halvorin"), transcript.end());
        EXPECT_EQ(transcript.back(), "exit 0");
        EXPECT_THAT(run->log(), HasSubstr("End of log."));
    }
}

TEST_F(PluginTest, SilentUpdateSetsUpNoInstallGuid) {
    struct Row {
        const char* type;
        bool guid;
    };
    // Type 1 must write no InstallGuid, while types 0 and 2 must write one.
    for (const Row row : {Row{"1", false}, Row{"0", true}, Row{"2", true}}) {
        SCOPED_TRACE(row.type);
        // A fresh machine folder per row keeps a guid written by an earlier row from being read by
        // a later one.
        halvorin_test::FreshMachineFolder();
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        const auto run = play({"startup.nsi", {std::string("TYPE=") + row.type}});
        ASSERT_EQ(run->exitCode(), 0) << run->errors();
        EXPECT_EQ(run->details().front(), "init 0");
        PULIB::CRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        std::wstring guid;
        DWORD type = 0;
        // The result of the read is ignored; a missing value leaves guid empty, which is what the
        // check compares. KEY_WOW64_64KEY reads the 64-bit view of the key.
        static_cast<void>(registry.GetStringValue(L"SOFTWARE\\Microsoft\\orsand", L"InstallGuid",
                                                  guid, type, KEY_READ | KEY_WOW64_64KEY));
        EXPECT_EQ(!guid.empty(), row.guid);
    }
}

}  // namespace
