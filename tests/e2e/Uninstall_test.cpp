// The uninstaller end to end: the script shows the uninstall window, the user
// uninstalls, the task removes the installed launcher and runs the script's
// "nsisUninstallEvent" on a worker, from which the script calls the exports
// and stops the application; the finished page follows only after that, and
// its exit button ends the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginRun.h"
#include "halvorin_test/TempDir.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "standin/machine.h"
#include "windows.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace e2e;
namespace fs = std::filesystem;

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
    PULIB::CRegistry registry;
    ASSERT_EQ(registry.SetValue(PULIB::Utf8ToWString("Software\\Microsoft\\Windows\\"
                                                     "CurrentVersion\\Uninstall\\TQR_" +
                                                     ChannelName() + "_is1"),
                                L"InstallLocation", PULIB::Utf8ToWString(install.string()), REG_SZ,
                                KEY_WOW64_64KEY),
              ERROR_SUCCESS);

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

}  // namespace
