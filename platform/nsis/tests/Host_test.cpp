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
        options.pluginFolder = kPluginFolder;
        options.transcript = dir_ / "transcript.txt";
        if (options.instDir.empty()) {
            options.instDir = (dir_ / "inst").string();
        }
        nsis_host::Host host(options);
        Outcome outcome;
        outcome.loaded = host.load(script);
        if (outcome.loaded) {
            outcome.code = host.run();
        }
        outcome.error = host.error();
        outcome.transcript = ReadLines(dir_ / "transcript.txt");
        outcome.details = Details(outcome.transcript);
        return outcome;
    }

    Outcome playText(const std::string& text, nsis_host::HostOptions options = {}) {
        const fs::path script = dir_ / "test.nsi";
        EXPECT_TRUE(halvorin_test::WriteFile(script, text));
        return play(script, std::move(options));
    }

    halvorin_test::TempDir dir_{"nsis-host-test"};
};

TEST_F(HostTest, PushPopAndExchKeepTheInstallersOrder) {
    const Outcome outcome = play(kDataFolder / "stack.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_THAT(outcome.details, ElementsAre("b c a x d", "one|two words|three"));
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"exch 1 = \"b\" \"c\"", "pop $0 = \"b\"",
                                                "exch $1 = \"x\" \"c\"", "exch 2 = \"a\" \"d\""}))
        << Join(outcome.transcript);
}

TEST_F(HostTest, InlineParametersArePushedSoThatTheFirstIsOnTop) {
    const Outcome outcome = play(kDataFolder / "stack.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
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
    EXPECT_THAT(outcome.details,
                ElementsAre("init", "count 3", "count 2", "count 1", "5 = 0x5", "5 > -1", "010 < 9",
                            "StrCmp ignores case", "StrCmp different", "fell through", "end"));
}

TEST_F(HostTest, IntOpComputesIn32Bits) {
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
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"push \"abcdefg\"", "push \"0123456\""}));
}

TEST_F(HostTest, CallbacksRunInsideAPluginCallOnEitherThread) {
    const Outcome outcome = play(kDataFolder / "callbacks.nsi");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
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

// A plug-in that stays loaded keeps the host's extra parameters and may use
// them from its own threads after the host has gone: the calls are refused.
// (Under the address sanitizer this also shows that the block is still there.)
TEST_F(HostTest, CallbacksAfterTheHostHasGoneAreRefused) {
    const Outcome outcome = playText(
        "Function OnEvent\n  DetailPrint event\nFunctionEnd\n"
        "Section\n  NsTest::Register\n  Pop $0\n  DetailPrint $0\nSectionEnd\n");
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    ASSERT_THAT(outcome.details, ElementsAre("0"));
    void* plugin = ::dlopen((kPluginFolder / "libNsTest.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(plugin, nullptr) << "the registered plug-in was unloaded";
    const auto callBack = reinterpret_cast<int (*)(int)>(::dlsym(plugin, "CallBackRecorded"));
    ASSERT_NE(callBack, nullptr);
    EXPECT_EQ(callBack(1), 0x7FFFFFFF);
    ::dlclose(plugin);
}

TEST_F(HostTest, QuitEndsTheScriptWithoutError) {
    const Outcome outcome = playText(
        "Function stop\n"
        "  DetailPrint in\n"
        "  Quit\n"
        "  DetailPrint never\n"
        "FunctionEnd\n"
        "Section\n"
        "  Call stop\n"
        "  DetailPrint never\n"
        "SectionEnd\n"
        "Section\n"
        "  DetailPrint never\n"
        "SectionEnd\n");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.error, "");
    EXPECT_THAT(outcome.details, ElementsAre("in"));
    EXPECT_TRUE(HasInOrder(outcome.transcript, {"quit", "exit 0"}));
}

TEST_F(HostTest, CommandLineDefinesWinOverTheScript) {
    nsis_host::HostOptions options;
    options.defines["NAME"] = "cli";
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
        EXPECT_EQ(outcome.error.rfind((dir_ / "test.nsi").string() + row.error, 0), 0u)
            << outcome.error;
        EXPECT_TRUE(HasInOrder(outcome.transcript, {"error " + outcome.error, "exit 1"}));
    }
}

TEST_F(HostTest, RunTimeErrorsStopTheScript) {
    struct Row {
        const char* name;
        const char* script;
        const char* error;
    } rows[] = {
        {"pop from an empty stack", "Section\n  Pop $0\nSectionEnd\n",
         ":2: Pop: the stack is empty"},
        {"exch below the stack", "Section\n  Push a\n  Exch 2\nSectionEnd\n",
         ":3: Exch: the stack holds fewer than 3 entries"},
        {"missing plug-in", "Section\n  NoSuch::Call a\nSectionEnd\n",
         ":2: cannot load plug-in NoSuch: "},
        {"missing export", "Section\n  NsTest::NoSuchFunction\nSectionEnd\n",
         ":2: plug-in NsTest has no function NoSuchFunction"},
        {"nothing to copy", "Section\n  CopyFiles \"$EXEDIR\\none*.x\" \"$INSTDIR\"\nSectionEnd\n",
         ":2: CopyFiles: nothing to copy at "},
        {"removing the root", "Section\n  RMDir /r \"/\"\nSectionEnd\n",
         ":2: RMDir: refusing to remove /"},
        {"error inside a callback",
         "Function f\n  Pop $0\nFunctionEnd\n"
         "Section\n  GetFunctionAddress $0 f\n  NsTest::CallBack $0\n  DetailPrint never\n"
         "SectionEnd\n",
         ":2: Pop: the stack is empty"},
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
        EXPECT_THAT(outcome.details, ::testing::IsEmpty());
        ASSERT_FALSE(outcome.transcript.empty());
        EXPECT_EQ(outcome.transcript.back(), "exit 1");
        EXPECT_TRUE(HasInOrder(outcome.transcript, {"error " + outcome.error}));
    }
}

}  // namespace
