/*
 * Tests the emulated command-line parsing and shell launches. CommandLineToArgvW is checked
 * against a table of Windows quoting rules. ShellExecuteExW starts the test child program, which
 * writes its working folder and arguments as NUL-separated fields into a record file that
 * SplitRecord reads back. Failing launches are checked for their hInstApp and last-error codes.
 * URL opening through ShellExecuteA is checked for which schemes are accepted and for passing the
 * URL intact to a configured opener, with the shell journal read to confirm what was logged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "shellapi.h"

namespace {

namespace fs = std::filesystem;

// The conversion from narrow to wide text is left to std::filesystem::path.
std::wstring Wide(const std::string& text) { return fs::path(text).wstring(); }

// Splits NUL-terminated fields: for "a\0\0", start 0 finds end 1 and field "a", start 2 finds end
// 2 and an empty field, then start 3 ends the loop, giving ["a", ""].
std::vector<std::string> SplitRecord(const std::string& record) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < record.size()) {
        const size_t end = record.find('\0', start);
        fields.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

TEST(ShellExecuteTest, CommandLineToArgvFollowsTheWindowsRules) {
    struct Row {
        const char* name;
        const wchar_t* line;
        std::vector<std::wstring> expected;
    };
    const Row rows[] = {
        {"plain", L"prog a b", {L"prog", L"a", L"b"}},
        {"quoted program keeps blanks and backslashes",
         L"\"C:\\Program Files\\x.exe\" a",
         {L"C:\\Program Files\\x.exe", L"a"}},
        {"quoted argument", L"p \"a b\" c", {L"p", L"a b", L"c"}},
        {"backslashes before no quote are literal", L"p a\\\\b c:\\x\\", {L"p", L"a\\\\b", L"c:\\x\\"}},
        {"odd backslashes give a literal quote", L"p a\\\"b", {L"p", L"a\"b"}},
        {"three backslashes and a quote", L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {"even backslashes close the quotes", L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},
        {"doubled quote inside quotes", L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        {"empty quoted argument", L"p \"\" x", {L"p", L"", L"x"}},
        {"tabs and runs of blanks", L"p   a\tb  ", {L"p", L"a", L"b"}},
        {"quotes inside an argument", L"p --path=\"C:\\a b\"", {L"p", L"--path=C:\\a b"}},
        {"program backslashes are literal", L"C:\\dir\\\"x a", {L"C:\\dir\\\"x", L"a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int count = 0;
        // The array is one allocation freed with LocalFree; its count entries are copied into
        // actual first.
        LPWSTR* argv = CommandLineToArgvW(row.line, &count);
        ASSERT_NE(argv, nullptr);
        std::vector<std::wstring> actual(argv, argv + count);
        EXPECT_EQ(actual, row.expected);
        LocalFree(argv);
    }
    // An empty line yields one argument, the running program's own path as GetModuleFileNameW
    // reports it.
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(L"", &count);
    ASSERT_EQ(count, 1);
    WCHAR self[4096] = {};
    GetModuleFileNameW(nullptr, self, 4096);
    EXPECT_EQ(std::wstring(argv[0]), std::wstring(self));
    LocalFree(argv);
}

TEST(ShellExecuteTest, StartsTheProgramInTheFolderWithItsArgumentsSplit) {
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder("shell folder");
    const fs::path record = folder / "record";
    const std::wstring file = Wide(WIN32_TEST_CHILD);
    // The parameters mix a quoted path, a quoted pair of words, an escaped quote, a trailing
    // backslash and an empty quoted argument; the expected fields below show how each one splits.
    const std::wstring parameters =
        L"record \"" + record.wstring() + L"\" \"two words\" a\\\"quote C:\\path\\ \"\"";
    const std::wstring directory = folder.path().wstring();

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // SEE_MASK_NOCLOSEPROCESS hands back the process handle to wait on; SEE_MASK_FLAG_NO_UI and
    // SW_HIDE ask for no dialogs and no visible window.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"Open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info));
    // Values above 32 mean success; lower ones are the SE_ERR codes checked in the failure test.
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hProcess);

    // The record holds the child's working folder first, then its argv: the program path, the
    // command word and each split parameter, ending with the empty one.
    const std::vector<std::string> expected = {
        folder.path().string(), WIN32_TEST_CHILD, "record", record.string(), "two words",
        "a\"quote", "C:\\path\\", ""};
    EXPECT_EQ(SplitRecord(halvorin_test::ReadFile(record)), expected);

    // The launch is also journalled under "shell" with the verb as passed, so "Open" keeps its
    // capital.
    const std::string journal = standin::ReadJournalForTesting("shell");
    EXPECT_NE(journal.find("ShellExecuteExW\tOpen\t" + std::string(WIN32_TEST_CHILD)),
              std::string::npos);
}

// The folder is taken from the caller's working folder, and so is a program
// found in it, although the child starts in that folder.
TEST(ShellExecuteTest, RelativeFolderNamesTheProgramFoundThere) {
    halvorin_test::TempDir folder("shell relative");
    ASSERT_TRUE(fs::create_directory(folder / "sub"));
    fs::copy_file(WIN32_TEST_CHILD, folder / "sub" / "child.exe");
    const fs::path record = folder / "record";
    const fs::path previous = fs::current_path();
    // The working folder is changed only around the call and restored before any ASSERT can end
    // the test early.
    fs::current_path(folder.path());
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"child.exe";
    const std::wstring parameters = L"record \"" + record.wstring() + L"\"";
    info.lpParameters = parameters.c_str();
    info.lpDirectory = L"sub";
    const BOOL started = ShellExecuteExW(&info);
    fs::current_path(previous);
    ASSERT_TRUE(started) << "hInstApp " << reinterpret_cast<INT_PTR>(info.hInstApp);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    const std::vector<std::string> fields = SplitRecord(halvorin_test::ReadFile(record));
    ASSERT_GE(fields.size(), 2u);
    // fields[0] is the child's working folder, compared in canonical form; fields[1] is the
    // program path, found in sub relative to the caller's folder.
    EXPECT_EQ(fs::path(fields[0]), fs::canonical(folder / "sub"));
    EXPECT_EQ(fs::path(fields[1]), folder / "sub" / "child.exe");
}

TEST(ShellExecuteTest, FailuresGiveTheirCodes) {
    halvorin_test::TempDir folder;
    halvorin_test::WriteFile(folder / "plain.txt", "not a program");
    struct Row {
        const char* name;
        std::wstring file;
        std::wstring directory;
        std::wstring verb;
        INT_PTR instance;
        DWORD error;
    };
    // Each row expects a false return, the SE_ERR code in hInstApp, the matching last error and no
    // process handle.
    const Row rows[] = {
        {"missing file", (folder / "missing.exe").wstring(), L"", L"open", SE_ERR_FNF,
         ERROR_FILE_NOT_FOUND},
        {"missing folder", Wide(WIN32_TEST_CHILD), (folder / "none").wstring(), L"open",
         SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"not a program", (folder / "plain.txt").wstring(), L"", L"open", SE_ERR_NOASSOC,
         ERROR_NO_ASSOCIATION},
        {"unknown verb", Wide(WIN32_TEST_CHILD), L"", L"print", SE_ERR_NOASSOC,
         ERROR_NO_ASSOCIATION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = row.verb.c_str();
        info.lpFile = row.file.c_str();
        info.lpParameters = L"exit 0";
        // An empty directory is passed as null, not as an empty string.
        info.lpDirectory = row.directory.empty() ? nullptr : row.directory.c_str();
        EXPECT_FALSE(ShellExecuteExW(&info));
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), row.instance);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

TEST(ShellExecuteTest, OnlyWebUrlsAreOpened) {
    halvorin_test::FreshMachineFolder();
    struct Row {
        const char* url;
        bool opened;
    };
    // Only http and https URLs with a host are expected to open, in any letter case; a bare
    // scheme, an empty host and other schemes are refused.
    const Row rows[] = {
        {"https://example.com/terms?a=1", true}, {"HTTP://example.com", true},
        {"file:///etc/passwd", false},           {"javascript:alert(1)", false},
        {"https://", false},                     {"http:///path", false},
        {"ms-settings:network", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, "open", row.url, nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(result > 32, row.opened);
        const std::string journal = standin::ReadJournalForTesting("shell");
        // The journal line holds the call's arguments and ends with the result and an outcome
        // word; a URL that is not opened is expected to log 31 and refused.
        const std::string line = std::string("ShellExecuteA\topen\t") + row.url + "\t\t\t1\t";
        EXPECT_NE(journal.find(line + (row.opened ? "42\tjournalled" : "31\trefused")),
                  std::string::npos)
            << journal;
    }
}

TEST(ShellExecuteTest, UrlOpenerGetsTheUrlAsItsOneArgument) {
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder;
    const fs::path record = folder / "opened";
    const fs::path opener = folder / "opener";
    // The opener script writes its argument count and then each argument, each followed by |,
    // first to a .tmp file that is then renamed, so the wait below never sees a half-written
    // record.
    ASSERT_TRUE(halvorin_test::WriteFile(
        opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".tmp'\nmv '" +
                    record.string() + ".tmp' '" + record.string() + "'\n"));
    ::chmod(opener.c_str(), 0755);
    standin::SetMachineSettingForTesting("url_opener", opener.string());

    // The URL carries a space, a semicolon, a command substitution and quotes; the record must
    // show it as exactly one argument, unchanged.
    const char* url = "https://example.com/a b;$(touch x)&c=\"d\"";
    EXPECT_GT(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return fs::exists(record); }));
    EXPECT_EQ(halvorin_test::ReadFile(record), std::string("1|") + url + "|");

    // Pointing the setting at a missing program makes the same call fail with SE_ERR_NOASSOC.
    standin::SetMachineSettingForTesting("url_opener", (folder / "no-such-opener").string());
    EXPECT_EQ(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
}

}  // namespace
