// nsis-host as a child process: exit codes, stderr and the transcript of a
// process that a plug-in ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace nsis_host_test;
namespace fs = std::filesystem;

struct Finished {
    int code = -1;  // exit code, or -1 when the program did not exit normally
    std::string err;
};

class NsisHostTest : public ::testing::Test {
protected:
    // Runs nsis-host with `args` and waits for it; stdout and stderr go to files.
    Finished runHost(std::vector<std::string> args,
                     std::map<std::string, std::string> environment = {}) {
        halvorin_test::ChildProcess::Options options;
        options.arguments = std::move(args);
        options.environment = std::move(environment);
        options.arguments.insert(options.arguments.begin(), NSIS_HOST_PROGRAM);
        options.output = dir_ / "stdout.txt";
        options.errors = dir_ / "stderr.txt";
        halvorin_test::ChildProcess host(options);
        Finished finished;
        if (!host.started()) {
            ADD_FAILURE() << "cannot start " << NSIS_HOST_PROGRAM;
            return finished;
        }
        if (!host.waitForExit(std::chrono::seconds(60))) {
            ADD_FAILURE() << "nsis-host did not end";
            return finished;
        }
        finished.code = host.exitCode();
        finished.err = halvorin_test::ReadFile(options.errors);
        return finished;
    }

    std::vector<std::string> playData(const std::string& script, Finished& finished) {
        finished = runHost({"--plugins", kPluginFolder.string(), "--transcript",
                            (dir_ / "transcript.txt").string(), (kDataFolder / script).string()});
        return ReadLines(dir_ / "transcript.txt");
    }

    halvorin_test::TempDir dir_{"nsis-host-process-test"};
};

TEST_F(NsisHostTest, TranscriptSurvivesExitProcessInsideAPluginCall) {
    Finished finished;
    const std::vector<std::string> transcript = playData("exit_inside_call.nsi", finished);
    EXPECT_EQ(finished.code, 42);
    ASSERT_EQ(transcript.size(), 5u) << Join(transcript);
    EXPECT_EQ(transcript[0], "script \"" + (kDataFolder / "exit_inside_call.nsi").string() + "\"");
    EXPECT_EQ(transcript[1], "detail \"before\"");
    EXPECT_EQ(transcript[2], "push \"42\"");
    EXPECT_THAT(transcript[3], ::testing::StartsWith("load NsTest \""));
    EXPECT_EQ(transcript[4], "call NsTest::Exit");
}

TEST_F(NsisHostTest, RegisteredPluginStaysLoadedAndHearsTheUnload) {
    Finished finished;
    const std::vector<std::string> transcript = playData("plugin_lifetime.nsi", finished);
    ASSERT_EQ(finished.code, 0) << finished.err;
    EXPECT_THAT(Details(transcript), ElementsAre("1 1 0 1 1 2"));
    EXPECT_TRUE(HasInOrder(
        transcript,
        {"call NsTest::Count", "unload NsTest", "call NsTest::Count", "unload NsTest",
         "call NsTest::Register", "register-callback NsTest = 0", "call NsTest::Register",
         "register-callback NsTest = 1", "plugin-callback NsTest unload = 7", "unload NsTest",
         "exit 0"}))
        << Join(transcript);
    EXPECT_EQ(transcript.back(), "exit 0");
}

// At the end the host unloads the plug-ins after NSPIM_UNLOAD, as the
// installer does, and the process lives on a moment: a thread that a plug-in
// left running shows up (it runs in unloaded code, or is still there when the
// moment is over), one that the unload callback stopped does not.
TEST_F(NsisHostTest, ThreadLeftRunningAfterTheUnloadFailsTheRun) {
    ASSERT_TRUE(halvorin_test::WriteFile(
        dir_ / "stop.nsi", "Section\n  NsTest::KeepThread stop\n  Pop $0\nSectionEnd\n"));
    ASSERT_TRUE(halvorin_test::WriteFile(
        dir_ / "run.nsi", "Section\n  NsTest::KeepThread run\n  Pop $0\nSectionEnd\n"));
    const std::string transcript = (dir_ / "transcript.txt").string();

    const Finished stopped = runHost({"--plugins", kPluginFolder.string(), "--transcript",
                                      transcript, (dir_ / "stop.nsi").string()});
    EXPECT_EQ(stopped.code, 0) << stopped.err;
    const std::vector<std::string> lines = ReadLines(transcript);
    EXPECT_TRUE(HasInOrder(lines, {"register-callback NsTest = 0",
                                   "plugin-callback NsTest unload = 0", "unload NsTest", "exit 0"}))
        << Join(lines);

    // The crash is expected: in a sanitizer build its report goes to this
    // test's folder, not to the build's reports, which fail the test run.
    // Each sanitizer's options may name the path, the last one read wins.
    const std::string reports = "log_path=" + (dir_ / "crash").string();
    const Finished leftRunning = runHost({"--plugins", kPluginFolder.string(), "--transcript",
                                          transcript, (dir_ / "run.nsi").string()},
                                         {{"ASAN_OPTIONS", reports + ":detect_leaks=0"},
                                          {"LSAN_OPTIONS", reports},
                                          {"UBSAN_OPTIONS", reports},
                                          {"TSAN_OPTIONS", reports}});
    EXPECT_NE(leftRunning.code, 0) << leftRunning.err;
    EXPECT_THAT(ReadLines(transcript), ::testing::Contains("unload NsTest"));
}

TEST_F(NsisHostTest, ScriptErrorExitsWithOneAndNamesFileAndLine) {
    ASSERT_TRUE(
        halvorin_test::WriteFile(dir_ / "bad.nsi", "Section\n\n  Frobnicate\nSectionEnd\n"));
    const Finished finished = runHost({(dir_ / "bad.nsi").string()});
    EXPECT_EQ(finished.code, 1);
    EXPECT_THAT(finished.err,
                HasSubstr((dir_ / "bad.nsi").string() + ":3: unknown instruction Frobnicate"));
}

TEST_F(NsisHostTest, DefinesAndInstDirFromTheCommandLine) {
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "opts.nsi",
                                         "Section\n  DetailPrint \"${A}|${B}|$INSTDIR\"\n"
                                         "  NsTest::StringSize\n  Pop $0\n  DetailPrint $0\n"
                                         "SectionEnd\n"));
    const Finished finished =
        runHost({"-DA=one", "-DB", "--instdir=/opt/game", "--string-size", "64", "--plugins",
                 kPluginFolder.string(), (dir_ / "opts.nsi").string()});
    ASSERT_EQ(finished.code, 0) << finished.err;
    EXPECT_EQ(halvorin_test::ReadFile(dir_ / "stdout.txt"), "one||/opt/game\n64\n");
}

TEST_F(NsisHostTest, BadCommandLineExitsWithTwo) {
    EXPECT_EQ(runHost({}).code, 2);
    EXPECT_EQ(runHost({"--string-size", "0", "x.nsi"}).code, 2);
    EXPECT_EQ(runHost({"a.nsi", "b.nsi"}).code, 2);
}

}  // namespace
