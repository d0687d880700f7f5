/*
 * Plays NSIS scripts through the host in process and checks the outcome: exit code, error text,
 * transcript lines and the DetailPrint texts taken from them. HostTest::play() builds a Host for
 * each script with the test plug-in folder, plus a transcript and an install folder under a
 * per-test temporary directory. It loads the script, runs it only when loading succeeded, and
 * reads the transcript back; playText() first writes the script text to test.nsi there.
 * Table-driven tests play one script per row. The others play one script, matching details exactly
 * and transcript lines in order.
 */
#include "nsis_host/Host.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "halvorin_test/TempDir.h"

namespace {

using ::testing::ElementsAre;
using namespace nsis_host_test;
namespace fs = std::filesystem;

// What one play produced; code stays -1 when the script failed to load and so never ran.
struct Outcome {
    bool loaded = false;
    int code = -1;
    std::string error;
    std::vector<std::string> transcript;
    std::vector<std::string> details;
};

// Plays scripts in process, with the NsTest plug-in and a transcript.
class HostTest : public ::testing::Test {
protected:
    Outcome play(const fs::path& script, nsis_host::HostOptions options = {}) {
        // The plug-in folder and transcript path are set on every call, overriding anything in
        // `options`; only an empty instDir gets the default folder under the temporary directory.
        options.pluginFolder = kPluginFolder;
        options.transcript = dir_ / "transcript.txt";
        if (options.instDir.empty()) {
            options.instDir = (dir_ / "inst").string();
        }
        nsis_host::Host host(options);
        Outcome outcome;
        // run() is called only after a successful load, while the error and transcript are read
        // either way, so load errors are checked through the same Outcome.
        outcome.loaded = host.load(script);
        if (outcome.loaded) {
            outcome.code = host.run();
        }
        outcome.error = host.error();
        outcome.transcript = ReadLines(dir_ / "transcript.txt");
        // Details keep the transcript's quoting, so an embedded quote still reads \" in these
        // texts.
        outcome.details = Details(outcome.transcript);
        return outcome;
    }

    Outcome playText(const std::string& text, nsis_host::HostOptions options = {}) {
        const fs::path script = dir_ / "test.nsi";
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(halvorin_test::WriteFile(script, text));
        return play(script, std::move(options));
    }

    // Each test gets its own temporary folder, and playText() writes test.nsi into it, so error
    // messages begin with that path.
    halvorin_test::TempDir dir_{"nsis-host-test"};
};

TEST_F(HostTest, PushPopAndExchKeepTheInstallersOrder) {
    const Outcome outcome = play(kDataFolder / "stack.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // stack.nsi is checked both by its DetailPrint results and by its exch and pop lines;
    // HasInOrder allows other transcript lines between the expected ones.
    EXPECT_THAT(outcome.details, ElementsAre("b c a x d", "one|two words|three"));
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"exch 1 = \"b\" \"c\"", "pop $0 = \"b\"",
                                                "exch $1 = \"x\" \"c\"", "exch 2 = \"a\" \"d\""}))
        << Join(outcome.transcript);
}

TEST_F(HostTest, InlineParametersArePushedSoThatTheFirstIsOnTop) {
    const Outcome outcome = play(kDataFolder / "stack.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // The inline parameters are pushed last to first, so "one" ends on top, below the "3" pushed
    // after them; the plug-in pops "3" and then the parameters in written order. The plugin-popped
    // lines list entries topmost first and plugin-pushed lowest first, as takeChanges() reports
    // them. The plug-in is unloaded before the script pops the joined result into $5.
    EXPECT_TRUE(HasInOrder(
        outcome.transcript,
        {"push \"three\"", "push \"two words\"", "push \"one\"", "push \"3\"", "call NsTest::Join",
         "plugin-popped \"3\"", "plugin-popped \"one\"", "plugin-popped \"two words\"",
         "plugin-popped \"three\"", "plugin-pushed \"one|two words|three\"", "return NsTest::Join",
         "unload NsTest", "pop $5 = \"one|two words|three\""}))
        << Join(outcome.transcript);
}

TEST_F(HostTest, LabelsJumpsAndCalls) {
    const Outcome outcome = play(kDataFolder / "flow.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // "010 < 9" holds because 010 is octal, that is eight; "StrCmp ignores case" expects StrCmp to
    // compare without regard to case.
    EXPECT_THAT(outcome.details,
                ElementsAre("init", "count 3", "count 2", "count 1", "5 = 0x5", "5 > -1", "010 < 9",
                            "StrCmp ignores case", "StrCmp different", "fell through", "end"));
}

TEST_F(HostTest, IntOpComputesIn32Bits) {
    // Results follow 32-bit two's complement. "5 ~" flips all bits to give -6, and "-16 >>> 28"
    // shifts 0xFFFFFFF0 right without sign, giving 15. "2147483647 + 1" wraps to the minimum and
    // "-2147483648 / -1" stays there. Division rounds toward zero, dividing by zero gives 0, and
    // "0x10 + 010" adds hex 16 and octal 8.
    struct Row {
        const char* operation;
        const char* expected;
    } rows[] = {
        {"7 + 5", "12"},
        {"7 - 9", "-2"},
        {"6 * 7", "42"},
        {"7 / 2", "3"},
        {"-7 / 2", "-3"},
        {"7 / 0", "0"},
        {"7 % 3", "1"},
        {"7 % 0", "0"},
        {"12 | 3", "15"},
        {"12 & 6", "4"},
        {"12 ^ 6", "10"},
        {"5 ~", "-6"},
        {"0 !", "1"},
        {"3 !", "0"},
        {"0 || 4", "1"},
        {"2 && 0", "0"},
        {"1 << 4", "16"},
        {"-16 >> 2", "-4"},
        {"-16 >>> 28", "15"},
        {"0x10 + 010", "24"},
        {"2147483647 + 1", "-2147483648"},
        {"-2147483648 / -1", "-2147483648"},
    };
    // Each row adds one IntOp and one DetailPrint, so the nth detail answers the nth row; checking
    // the count first keeps the indexing below in range.
    std::string script = "Section\n";
    for (const Row& row : rows) {
        script += std::string("  IntOp $0 ") + row.operation + "\n  DetailPrint $0\n";
    }
    script += "SectionEnd\n";
    const Outcome outcome = playText(script);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    ASSERT_EQ(outcome.details.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].operation);
        EXPECT_EQ(outcome.details[i], rows[i].expected);
    }
}

TEST_F(HostTest, StrCpyLengthAndOffset) {
    // After the text come a length and an offset. A negative length drops that many units from the
    // end, an empty one keeps all, and a negative offset counts from the end. So "abcdef 2 -3"
    // starts at d and keeps two, giving "de", and "abcdef -1 -3" takes "def" less its last unit,
    // also "de". An offset or cut past the text gives an empty string.
    struct Row {
        const char* parameters;
        const char* expected;
    } rows[] = {
        {"abcdef", "abcdef"},      {"abcdef 3", "abc"},     {"abcdef -2", "abcd"},
        {"abcdef \"\" 2", "cdef"}, {"abcdef 2 -3", "de"},   {"abcdef -1 -3", "de"},
        {"abcdef 0 10", ""},       {"abcdef 10", "abcdef"}, {"abcdef -9", ""},
    };
    std::string script = "Section\n";
    for (const Row& row : rows) {
        // The brackets make empty results visible in the detail.
        script += std::string("  StrCpy $0 ") + row.parameters + "\n  DetailPrint \"[$0]\"\n";
    }
    script += "SectionEnd\n";
    const Outcome outcome = playText(script);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    ASSERT_EQ(outcome.details.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].parameters);
        EXPECT_EQ(outcome.details[i], std::string("[") + rows[i].expected + "]");
    }
}

TEST_F(HostTest, TextIsCutToTheStringSize) {
    nsis_host::HostOptions options;
    // A string size of 8 leaves 7 units of text. Every value comes out 7 long, whether the script
    // pushed it, StrCpy copied it or a plug-in pushed it, while StringSize reports the 8 itself.
    options.stringSize = 8;
    const Outcome outcome = playText(
        "Section\n"
        "  Push \"abcdefghijk\"\n"
        "  Pop $0\n"
        "  StrCpy $1 \"0123456789\"\n"
        "  NsTest::StringSize\n"
        "  Pop $2\n"
        "  NsTest::Repeat 20\n"
        "  Pop $3\n"
        "  NsTest::Echo \"0123456789\"\n"
        "  Pop $4\n"
        "  DetailPrint \"$0|$1|$2|$3|$4\"\n"
        "SectionEnd\n",
        options);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_THAT(outcome.details, ElementsAre("abcdefg|0123456|8|xxxxxxx|0123456"));
    // The host logs its pushes after cutting them, so the transcript shows "abcdefg" and the Echo
    // parameter as "0123456".
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"push \"abcdefg\"", "push \"0123456\""}));
}

TEST_F(HostTest, CallbacksRunInsideAPluginCallOnEitherThread) {
    const Outcome outcome = play(kDataFolder / "callbacks.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // OnEvent runs once on the main thread and once on another. Its nested plug-in call and pop
    // sit between callback begin and end, and the plug-in's own push of the result is reported
    // only after the callback ends.
    EXPECT_THAT(outcome.details, ElementsAre("event", "echo from callback", "main result 0",
                                             "event", "echo from callback", "worker result 0"));
    EXPECT_TRUE(HasInOrder(
        outcome.transcript,
        {"call NsTest::CallBack", "plugin-popped \"1\"", "callback begin OnEvent thread=main",
         "call NsTest::Echo", "return NsTest::Echo", "pop $1 = \"from callback\"",
         "callback end OnEvent", "plugin-pushed \"0\"", "return NsTest::CallBack",
         "call NsTest::CallBackFromWorker", "plugin-popped \"1\"",
         "callback begin OnEvent thread=other", "call NsTest::Echo", "return NsTest::Echo",
         "callback end OnEvent", "plugin-pushed \"0\"", "return NsTest::CallBackFromWorker",
         "exit 0"}))
        << Join(outcome.transcript);
}

// A plug-in keeps the host's extra parameters and may use them from its own
// threads after the script is over: the calls are refused. (The test holds
// the library, so that the host's unload leaves it mapped; under the address
// sanitizer this also shows that the block is still there.)
TEST_F(HostTest, CallbacksAfterTheHostHasGoneAreRefused) {
    void* plugin = ::dlopen((kPluginFolder / "libNsTest.so").c_str(), RTLD_NOW);
    ASSERT_NE(plugin, nullptr) << ::dlerror();
    const Outcome outcome = playText(
        "Function OnEvent\n  DetailPrint event\nFunctionEnd\n"
        "Section\n  NsTest::Register\n  Pop $0\n  DetailPrint $0\nSectionEnd\n");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    ASSERT_THAT(outcome.details, ElementsAre("0"));
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"plugin-callback NsTest unload = 7",
                                                "unload NsTest", "exit 0"}));
    // CallBackRecorded uses the extra parameters the plug-in kept from the finished play;
    // 0x7FFFFFFF is the same result a refused address gives in AddressZeroRunsNothing.
    const auto callBack = reinterpret_cast<int (*)(int)>(::dlsym(plugin, "CallBackRecorded"));
    ASSERT_NE(callBack, nullptr);
    EXPECT_EQ(callBack(1), 0x7FFFFFFF);
    ::dlclose(plugin);
}

// Abort and Quit end the install outside a plug-in's callback: Abort in a
// section runs .onInstFailed, Quit nothing more; both exit with 2.
TEST_F(HostTest, AbortAndQuitInTheScriptEndTheInstall) {
    // The "never" lines after Abort and Quit, in Stop, Leave and both sections, show that nothing
    // after them runs, not even the rest of the section that made the call.
    struct Row {
        const char* name;
        const char* init;     // .onInit's body
        const char* section;  // the first section's body
        std::vector<std::string> details;
    } rows[] = {
        {"abort in a section", "", "  DetailPrint one\n  Abort stop\n",
         {"init", "one", "failed"}},
        {"abort in a called function", "", "  DetailPrint one\n  Call Stop\n",
         {"init", "one", "in Stop", "failed"}},
        {"quit in a section", "", "  DetailPrint one\n  Quit\n", {"init", "one"}},
        {"quit in a called function", "", "  DetailPrint one\n  Call Leave\n",
         {"init", "one", "in Leave"}},
        {"abort in .onInit", "  Abort\n", "  DetailPrint one\n", {"init"}},
        {"quit in .onInit", "  Quit\n", "  DetailPrint one\n", {"init"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = playText(
            std::string("Function .onInit\n  DetailPrint init\n") + row.init +
            "FunctionEnd\n"
            "Function .onInstSuccess\n  DetailPrint success\nFunctionEnd\n"
            "Function .onInstFailed\n  DetailPrint failed\nFunctionEnd\n"
            "Function Stop\n  DetailPrint \"in Stop\"\n  Abort\n  DetailPrint never\nFunctionEnd\n"
            "Function Leave\n  DetailPrint \"in Leave\"\n  Quit\n  DetailPrint never\n"
            "FunctionEnd\n"
            "Section\n" +
            row.section +
            "  DetailPrint never\nSectionEnd\n"
            "Section\n  DetailPrint never\nSectionEnd\n");
        // Exit code 2 with an empty error tells an ended install apart from a script error, which
        // exits 1 with a message.
        EXPECT_EQ(outcome.code, 2) << outcome.error;
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.details, row.details);
        ASSERT_FALSE(outcome.transcript.empty());
        EXPECT_EQ(outcome.transcript.back(), "exit 2");
    }
}

// Abort or Quit inside a function that a plug-in runs ends that function
// (also from a function it called), ExecuteCodeSegment returns 0x7FFFFFFF
// and the script that waits for the plug-in goes on: the section, the later
// sections and .onInstSuccess.
TEST_F(HostTest, AbortAndQuitInAPluginsCallbackEndOnlyThatFunction) {
    struct Row {
        const char* name;
        const char* body;
    } rows[] = {
        {"abort", "  Abort \"no more\"\n"},
        {"quit", "  Quit\n"},
        {"abort in a called function", "  Call Inner\n"},
    };
    // The Inner row shows that an Abort one call deeper also ends OnEvent, since OnEvent's "never"
    // line stays silent.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = playText(
            std::string("Function OnEvent\n  DetailPrint in\n") + row.body +
            "  DetailPrint never\nFunctionEnd\n"
            "Function Inner\n  Abort\n  DetailPrint never\nFunctionEnd\n"
            "Function .onInstSuccess\n  DetailPrint success\nFunctionEnd\n"
            "Function .onInstFailed\n  DetailPrint failed\nFunctionEnd\n"
            "Section\n"
            "  GetFunctionAddress $0 OnEvent\n"
            "  NsTest::CallBack $0\n  Pop $1\n  DetailPrint \"main $1\"\n"
            "  NsTest::CallBackFromWorker $0\n  Pop $1\n  DetailPrint \"worker $1\"\n"
            "SectionEnd\n"
            "Section\n  DetailPrint later\nSectionEnd\n");
        EXPECT_EQ(outcome.code, 0) << outcome.error;
        // 2147483647 is 0x7FFFFFFF, the callback's result on both threads; the second section and
        // .onInstSuccess still run, and .onInstFailed does not.
        EXPECT_THAT(outcome.details, ElementsAre("in", "main 2147483647", "in", "worker 2147483647",
                                                 "later", "success"));
        EXPECT_TRUE(HasInOrder(outcome.transcript, {"callback begin OnEvent thread=main",
                                                    "callback end OnEvent = 2147483647",
                                                    "callback begin OnEvent thread=other",
                                                    "callback end OnEvent = 2147483647", "exit 0"}))
            << Join(outcome.transcript);
    }
}

// The address 0 (ExecuteCodeSegment(-1)) runs nothing and succeeds; an
// address that names no function is refused.
TEST_F(HostTest, AddressZeroRunsNothing) {
    const Outcome outcome = playText(
        "Function OnEvent\n  DetailPrint never\nFunctionEnd\n"
        "Section\n"
        "  NsTest::CallBack 0\n  Pop $1\n  DetailPrint \"zero $1\"\n"
        "  NsTest::CallBack 2\n  Pop $1\n  DetailPrint \"two $1\"\n"
        "SectionEnd\n");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // OnEvent is defined, but neither call reaches it: 0 succeeds with nothing run, and 2, naming
    // no function, is refused with 0x7FFFFFFF.
    EXPECT_THAT(outcome.details, ElementsAre("zero 0", "two 2147483647"));
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"callback empty 0", "callback refused 2"}))
        << Join(outcome.transcript);
}

// The error flag: instructions that fail raise it and the script goes on;
// IfErrors tests and clears it; plug-ins read and raise it through
// exec_flags.
TEST_F(HostTest, FailedInstructionsRaiseTheErrorFlag) {
    // file.txt is a file, so any path through it fails; full is a folder with a file in it, which
    // plain RMDir must leave alone.
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "file.txt", "x"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "full" / "inside.txt", "x"));
    fs::create_directories(dir_ / "existing");
    struct Row {
        const char* name;
        std::string instruction;
        bool error;
    } rows[] = {
        {"copy of a missing file", "CopyFiles \"$EXEDIR\\missing.txt\" \"$EXEDIR\\out\"", true},
        {"copy of a wildcard without match",
         "CopyFiles /SILENT \"$EXEDIR\\missing*.txt\" \"$EXEDIR\\out\"", true},
        {"copy into a file's folder", "CopyFiles \"$EXEDIR\\full\" \"$EXEDIR\\file.txt\\x\"",
         true},
        {"folder where a file is", "CreateDirectory \"$EXEDIR\\file.txt\\sub\"", true},
        {"existing folder", "CreateDirectory \"$EXEDIR\\existing\"", false},
        {"delete of a missing file", "Delete \"$EXEDIR\\missing.txt\"", false},
        {"removal of a missing folder", "RMDir \"$EXEDIR\\missing\"", false},
        {"recursive removal of a missing folder", "RMDir /r \"$EXEDIR\\missing\"", false},
        {"removal of a full folder", "RMDir \"$EXEDIR\\full\"", true},
        {"removal of a file as a folder", "RMDir \"$EXEDIR\\file.txt\"", true},
        {"pop from an empty stack", "Pop $5", true},
        {"SetErrors", "SetErrors", true},
        {"a plug-in raising it", "NsTest::RaiseError", true},
        {"SetErrors then ClearErrors", "SetErrors\n  ClearErrors", false},
    };
    std::string script = "Section\n  StrCpy $5 kept\n";
    for (const Row& row : rows) {
        // Each row clears the flag, runs its instruction and prints one detail. When the flag is
        // set, IfErrors goes on to "error" and Goto +2 skips "none"; when it is clear, IfErrors
        // jumps +3 to "none".
        script += "  ClearErrors\n  " + row.instruction +
                  "\n  IfErrors 0 +3\n  DetailPrint error\n  Goto +2\n  DetailPrint none\n";
    }
    // $5 still reads "kept" after the failed Pop on an empty stack. Then "IfErrors 0" clears the
    // flag it tests, so "IfErrors +2" falls through to "cleared"; with the flag still set it would
    // jump past that line.
    script += "  DetailPrint \"$5\"\n  SetErrors\n  IfErrors 0\n  IfErrors +2\n"
              "  DetailPrint cleared\nSectionEnd\n";
    const Outcome outcome = playText(script);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    ASSERT_EQ(outcome.details.size(), std::size(rows) + 2) << Join(outcome.transcript);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(outcome.details[i], rows[i].error ? "error" : "none");
    }
    EXPECT_EQ(outcome.details[std::size(rows)], "kept");
    EXPECT_EQ(outcome.details[std::size(rows) + 1], "cleared");
    // The failed RMDir rows left the full folder and the file in place.
    EXPECT_TRUE(fs::exists(dir_ / "full" / "inside.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "file.txt"));
}

// A failed copy inside a function that a plug-in runs: the function goes on,
// ExecuteCodeSegment returns 0, and the flag is still set afterwards for the
// plug-in and for the section that called it.
TEST_F(HostTest, ErrorFlagRaisedInACallbackReachesTheCaller) {
    const Outcome outcome = playText(
        "Function OnEvent\n"
        "  CopyFiles \"$EXEDIR\\missing.txt\" \"$INSTDIR\"\n"
        "  DetailPrint \"after the copy\"\n"
        "FunctionEnd\n"
        "Section\n"
        "  NsTest::Flags\n  Pop $1\n  DetailPrint \"flags $1\"\n"
        "  GetFunctionAddress $0 OnEvent\n"
        "  NsTest::CallBack $0\n  Pop $1\n  DetailPrint \"result $1\"\n"
        "  NsTest::Flags\n  Pop $1\n  DetailPrint \"flags $1\"\n"
        "  IfErrors 0 +2\n  DetailPrint \"the section sees the error\"\n"
        "  NsTest::Flags\n  Pop $1\n  DetailPrint \"flags $1\"\n"
        "SectionEnd\n");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // The first number goes from 0 to 1 once the copy in the callback fails. It stays 1 after the
    // callback returns 0, and is 0 again after IfErrors, which clears the flag it tests.
    EXPECT_THAT(outcome.details,
                ElementsAre("flags 0 1 65536", "after the copy", "result 0", "flags 1 1 65536",
                            "the section sees the error", "flags 0 1 65536"));
    EXPECT_TRUE(HasInOrder(outcome.transcript,
                           {"callback begin OnEvent thread=main", "callback end OnEvent"}));
}

// The variables block is the script's own: what a plug-in writes there, in
// its call or on a thread before it runs a script function, the script reads,
// and what the script function writes the plug-in reads.
TEST_F(HostTest, PluginsWriteTheScriptsVariables) {
    nsis_host::HostOptions options;
    // A string size of 16 leaves 15 units, so the long value a plug-in writes into $9 is cut to
    // "0123456789abcde".
    options.stringSize = 16;
    const Outcome outcome = playText(
        "Function OnEvent\n"
        "  DetailPrint \"callback sees $9\"\n"
        "  StrCpy $8 \"from script\"\n"
        "FunctionEnd\n"
        "Section\n"
        "  StrCpy $9 before\n"
        "  NsTest::SetNine \"from call\"\n"
        "  DetailPrint \"$9\"\n"
        "  GetFunctionAddress $0 OnEvent\n"
        "  NsTest::SetNineAndCallBack $0 \"from thread\"\n"
        "  Pop $1\n"
        "  DetailPrint \"$9|$1\"\n"
        "  NsTest::SetNine \"0123456789abcdefghij\"\n"
        "  DetailPrint \"$9\"\n"
        "SectionEnd\n",
        options);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // The callback saw the $9 the plug-in had set on its thread, and $1 holds "from script", the
    // $8 OnEvent wrote, which the plug-in read back and pushed.
    EXPECT_THAT(outcome.details, ElementsAre("from call", "callback sees from thread",
                                             "from thread|from script", "0123456789abcde"));
    EXPECT_TRUE(HasInOrder(outcome.transcript,
                           {"call NsTest::SetNine", "plugin-set $9 = \"from call\"",
                            "return NsTest::SetNine", "plugin-set $9 = \"from thread\"",
                            "callback begin OnEvent thread=other"}))
        << Join(outcome.transcript);
}

// One callback per module: a second, different one is refused with 1 and
// never called; a module that is no plug-in is accepted and its callback
// hears the unload.
TEST_F(HostTest, OneUnloadCallbackPerModule) {
    const Outcome outcome = playText(
        "Section\n"
        "  NsTest::Register\n  Pop $1\n"
        "  NsTest::RegisterAgain\n  Pop $2\n"
        "  NsTest::RegisterForeign\n  Pop $3\n"
        "  NsTest::RegisterForeign\n  Pop $4\n"
        "  DetailPrint \"$1 $2 $3 $4\"\n"
        "SectionEnd\n");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    // The repeated RegisterForeign also gets 1, so the one-callback rule holds for the module that
    // is no plug-in as well.
    EXPECT_THAT(outcome.details, ElementsAre("0 1 0 1"));
    EXPECT_TRUE(HasInOrder(outcome.transcript,
                           {"register-callback NsTest = 0", "register-callback NsTest = 1",
                            "register-callback ? = 0", "register-callback ? = 1",
                            "plugin-callback NsTest unload = 7", "plugin-callback ? unload = 9",
                            "exit 0"}))
        << Join(outcome.transcript);
    EXPECT_THAT(outcome.transcript, ::testing::Not(::testing::Contains(
                                        "plugin-callback NsTest unload = 8")));
}

TEST_F(HostTest, CommandLineDefinesWinOverTheScript) {
    nsis_host::HostOptions options;
    options.defines["NAME"] = "cli";
    // The command-line NAME wins, so OTHER expands to "cli-x" when it is defined. $${NAME} and $$0
    // escape the dollar and stay literal, and $\" yields a quote, which the transcript writes as
    // \".
    const Outcome outcome = playText(
        "!define NAME script\n"
        "!define OTHER \"${NAME}-x\"\n"
        "Section\n"
        "  DetailPrint \"${OTHER} $${NAME} $$0 $\\\"q$\\\"\"\n"
        "SectionEnd\n",
        options);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_THAT(outcome.details, ElementsAre("cli-x ${NAME} $0 \\\"q\\\""));
}

TEST_F(HostTest, FileCommands) {
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "src" / "one.txt", "1"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "src" / "two.txt", "2"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "src" / "data.bin", "b"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "src" / "sub" / "three.txt", "3"));
    // Copying files.nsi into the temporary folder puts it beside the src tree built above. Of src,
    // only one.txt is expected in a/b, and the folders empty and gone are expected absent.
    fs::copy_file(kDataFolder / "files.nsi", dir_ / "files.nsi");

    const Outcome outcome = play(dir_ / "files.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    const fs::path inst = dir_ / "inst";
    EXPECT_EQ(halvorin_test::ReadFile(inst / "a" / "b" / "one.txt"), "1");
    EXPECT_FALSE(fs::exists(inst / "a" / "b" / "two.txt"));
    EXPECT_FALSE(fs::exists(inst / "a" / "b" / "data.bin"));
    EXPECT_EQ(halvorin_test::ReadFile(inst / "single.txt"), "1");
    EXPECT_EQ(halvorin_test::ReadFile(inst / "tree" / "sub" / "three.txt"), "3");
    EXPECT_FALSE(fs::exists(inst / "empty"));
    EXPECT_FALSE(fs::exists(inst / "gone"));
}

TEST_F(HostTest, ScriptErrorsNameTheFileAndLine) {
    struct Row {
        const char* name;
        const char* script;
        const char* error;
    } rows[] = {
        {"unknown instruction", "Section\n  Frobnicate 1\nSectionEnd\n",
         ":2: unknown instruction Frobnicate"},
        {"section not closed", "Section\n  Push 1\n", ":1: Section without SectionEnd"},
        {"function not closed", "\nFunction f\n", ":2: Function without FunctionEnd"},
        {"end without start", "SectionEnd\n", ":1: SectionEnd without Section"},
        {"nested section", "Section\nSection\n", ":2: Section inside a Section opened on line 1"},
        {"instruction outside a block", "Push 1\n",
         ":1: Push must stand inside a Section or Function"},
        {"label not found", "Section\n  Goto nowhere\nSectionEnd\n",
         ":2: label nowhere is not defined in this Section"},
        {"label twice", "Section\n a:\n a:\nSectionEnd\n", ":3: label a is already defined"},
        {"jump out of the block", "Section\n  Goto +3\n  Push 1\nSectionEnd\n",
         ":2: jump +3 leaves the Section"},
        {"undefined define", "Section\n  Push ${NOPE}\nSectionEnd\n", ":2: ${NOPE} is not defined"},
        {"define twice", "!define A 1\n!define A 2\n", ":2: A is already defined"},
        {"unknown variable", "Section\n  Push $FOO\nSectionEnd\n", ":2: unknown variable $FOO"},
        {"not a variable", "Section\n  Pop foo\nSectionEnd\n", ":2: expected a variable, got foo"},
        {"unknown function", "Section\n  Call Missing\nSectionEnd\n",
         ":2: function Missing is not defined"},
        {"function twice", "Function f\nFunctionEnd\nFunction f\nFunctionEnd\n",
         ":3: function f is already defined on line 1"},
        {"missing quote", "Section\n  Push \"abc\nSectionEnd\n", ":2: missing closing quote"},
        {"parameter count", "Section\n  StrCpy $0\nSectionEnd\n",
         ":2: StrCpy expects 2 to 4 parameters, got 1"},
        {"unknown operator", "Section\n  IntOp $0 1 ** 2\nSectionEnd\n",
         ":2: unknown IntOp operator **"},
        {"comment not closed", "/* open\nSection\n",
         ":1: the comment opened here is not closed with */"},
        {"continued line counts from its start", "Section\n  Push \\\n a b\nSectionEnd\n",
         ":2: Push expects 1 parameter, got 2"},
        {"plug-in outside the folder", "Section\n  ../x::F\nSectionEnd\n",
         ":2: bad plug-in call ../x::F"},
        {"unsupported compiler command", "!include x.nsh\n",
         ":1: unsupported compiler command !include"},
        {"invalid UTF-8", "Section\n  Push \"a\xC0\x80\"\nSectionEnd\n",
         ":2: the line is not valid UTF-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = playText(row.script);
        EXPECT_FALSE(outcome.loaded);
        // rfind at position 0 checks only that the error starts with the script's path followed by
        // the expected ":line: reason".
        EXPECT_EQ(outcome.error.rfind((dir_ / "test.nsi").string() + row.error, 0), 0u)
            << outcome.error;
        // A load failure still writes the error and "exit 1" to the transcript, although run() was
        // never called.
        EXPECT_TRUE(HasInOrder(outcome.transcript, {"error " + outcome.error, "exit 1"}));
    }
}

TEST_F(HostTest, RunTimeErrorsStopTheScript) {
    // Exch n needs n + 1 entries, so Exch 2 over one entry asks for 3. The callback row shows that
    // a run-time error inside a function a plug-in runs stops the whole script, unlike Abort
    // there. The missing plug-in row checks only the prefix, since the reason after it varies.
    struct Row {
        const char* name;
        const char* script;
        const char* error;
    } rows[] = {
        {"exch below the stack", "Section\n  Push a\n  Exch 2\nSectionEnd\n",
         ":3: Exch: the stack holds fewer than 3 entries"},
        {"missing plug-in", "Section\n  NoSuch::Call a\nSectionEnd\n",
         ":2: cannot load plug-in NoSuch: "},
        {"missing export", "Section\n  NsTest::NoSuchFunction\nSectionEnd\n",
         ":2: plug-in NsTest has no function NoSuchFunction"},
        {"removing the root", "Section\n  RMDir /r \"/\"\nSectionEnd\n",
         ":2: RMDir: refusing to remove /"},
        {"exch $x on an empty stack", "Section\n  Exch $0\nSectionEnd\n",
         ":2: Exch: the stack is empty"},
        {"error inside a callback",
         "Function f\n  Exch 3\nFunctionEnd\n"
         "Section\n  GetFunctionAddress $0 f\n  NsTest::CallBack $0\n  DetailPrint never\n"
         "SectionEnd\n",
         ":2: Exch: the stack holds fewer than 4 entries"},
        {"endless recursion", "Function f\n  Call f\nFunctionEnd\nSection\n  Call f\nSectionEnd\n",
         ":2: more than 1000 nested calls"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = playText(row.script);
        ASSERT_TRUE(outcome.loaded) << outcome.error;
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.error.rfind((dir_ / "test.nsi").string() + row.error, 0), 0u)
            << outcome.error;
        // No detail at all: every row fails before its first DetailPrint, and the error stops all
        // later code.
        EXPECT_THAT(outcome.details, ::testing::IsEmpty());
        ASSERT_FALSE(outcome.transcript.empty());
        EXPECT_EQ(outcome.transcript.back(), "exit 1");
        EXPECT_TRUE(HasInOrder(outcome.transcript, {"error " + outcome.error}));
    }
}

}  // namespace
