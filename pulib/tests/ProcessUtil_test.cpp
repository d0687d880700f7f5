/*
 * Tests the process helpers: reading a process's image path, finding and killing a program by file
 * name and folder, starting programs through RunProcess, and opening web URLs. Each child is a
 * copy of a test executable, started in its own temporary folder and held by Running. Running's
 * destructor ends and closes the child, so no test leaves a process behind. LauncherTest keeps one
 * waiting "Launcher.exe" alive for each test. OpenUrlTest puts a temporary folder first on PATH
 * for one test, so programs a test writes there are found first.
 */
#include "pulib/ProcessUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"
#include "standin/machine.h"

namespace {

namespace fs = std::filesystem;

// Only the ASCII letters a to z become capitals; every other character stays as it is.
std::wstring Upper(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    return text;
}

// A running program, ended and closed at the end of the test.
class Running {
public:
    explicit Running(HANDLE process) : process_(process) {}
    // A null handle from a failed start is skipped. TerminateProcess is called even if the child
    // has already exited, and the wait lets it end before the handle is closed.
    ~Running() {
        if (process_) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 60000);
            CloseHandle(process_);
        }
    }
    // Copying is deleted, so exactly one object terminates and closes each handle.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    HANDLE get() const { return process_; }
    // Waits for the end; the exit code, or -1 when it did not end in time.
    long exitCode() const {
        // A child still running after 60 seconds yields -1 instead of blocking the test forever.
        if (WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<long>(code);
    }

private:
    HANDLE process_;
};

// `program` copied into `folder` under `name`.
fs::path CopyProgram(const char* program, const fs::path& folder, const std::string& name) {
    // create_directories accepts an existing folder, but copy_file throws if the target exists, so
    // each name can be copied only once per folder.
    fs::create_directories(folder);
    fs::copy_file(program, folder / name);
    return folder / name;
}

// Starts the program in its own folder.
HANDLE Start(const fs::path& program, const std::wstring& parameters) {
    // The program's own folder becomes the working folder, no place for a shell error is given,
    // and a null result means the start failed.
    return PULIB::RunProcess(program.wstring().c_str(), parameters.c_str(),
                             program.parent_path().wstring().c_str(), false, L"open", nullptr);
}

TEST(ProcessUtilTest, ImagePathOfAProcess) {
    char exe[PATH_MAX] = {};
    // readlink writes no terminator, so one byte is kept back and the zero-filled array ends the
    // string.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    EXPECT_EQ(PULIB::GetProcessImagePath(GetCurrentProcessId()), fs::path(exe).wstring());
    // Id 0 and a very large id match no process, and both give an empty path.
    EXPECT_EQ(PULIB::GetProcessImagePath(0), L"");
    EXPECT_EQ(PULIB::GetProcessImagePath(0x7FFFFFF0), L"");
}

// A program "Launcher.exe" running in <temporary folder>/Games/X.
class LauncherTest : public ::testing::Test {
protected:
    // Started with "wait", the copy keeps running until it is killed. If the start fails, the
    // assertion ends SetUp and the null handle is later skipped by Running.
    void SetUp() override {
        launcher_ = std::make_unique<Running>(
            Start(CopyProgram(WIN32_TEST_CHILD, root_ / "Games" / "X", "Launcher.exe"), L"wait"));
        ASSERT_NE(launcher_->get(), nullptr);
    }

    halvorin_test::TempDir root_;
    // This member is declared after root_, so the temporary folder already exists when it is
    // built.
    const std::wstring dir_ = (root_ / "Games" / "X").wstring();
    std::unique_ptr<Running> launcher_;
};

TEST_F(LauncherTest, FoundIgnoringCaseAndATrailingSeparator) {
    struct Row {
        const char* name;
        std::wstring exe;
        std::wstring folder;
        bool running;
    };
    std::wstring backslashed = dir_;
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    // Matching ignores case in both name and folder and accepts one trailing separator of either
    // kind; an empty folder matches any folder. A parent folder, two trailing separators and a
    // name without its extension all miss.
    const Row rows[] = {
        {"exact", L"Launcher.exe", dir_, true},
        {"upper case with a trailing separator", L"LAUNCHER.EXE", Upper(dir_) + L"/", true},
        {"backslashes and doubled separators", L"launcher.exe", backslashed + L"\\", true},
        {"any folder", L"launcher.exe", L"", true},
        {"other folder", L"Launcher.exe", (root_ / "Games").wstring(), false},
        {"two trailing separators", L"Launcher.exe", dir_ + L"//", false},
        {"other name", L"Launcher", dir_, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PULIB::IsProcessRunning(row.exe, row.folder), row.running);
    }
}

TEST_F(LauncherTest, KilledByNameOnlyWhenNameAndFolderMatchExactly) {
    // None of these match: the process must still run afterwards.
    EXPECT_TRUE(PULIB::KillProcessByName(L"LAUNCHER.EXE", dir_));
    EXPECT_TRUE(PULIB::KillProcessByName(L"Launcher.exe", dir_ + L"/"));
    EXPECT_TRUE(PULIB::KillProcessByName(L"Launcher.exe", Upper(dir_)));
    // A zero-length wait returns WAIT_TIMEOUT only while the launcher is still alive.
    EXPECT_EQ(WaitForSingleObject(launcher_->get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Only the exact name and folder end it, with exit code 0, which differs from the 1 that
    // Running's destructor uses.
    EXPECT_TRUE(PULIB::KillProcessByName(L"Launcher.exe", dir_));
    EXPECT_EQ(launcher_->exitCode(), 0);
    EXPECT_FALSE(PULIB::IsProcessRunning(L"Launcher.exe", dir_));
}

TEST(ProcessUtilTest, KillProcessByNameTerminatesTheCallerToo) {
    halvorin_test::TempDir root;
    const fs::path program = CopyProgram(PULIB_TEST_CHILD, root.path(), "Killer.exe");
    // Both copies are named Killer.exe in one folder, so the "kill" run matches its sibling and
    // itself.
    Running other(Start(program, L"wait"));
    ASSERT_NE(other.get(), nullptr);
    Running killer(Start(program, L"kill Killer.exe \"" + root.path().wstring() + L"\""));
    ASSERT_NE(killer.get(), nullptr);
    // 0: ended by its own TerminateProcess; 3 would mean it survived the call.
    EXPECT_EQ(killer.exitCode(), 0);
    EXPECT_EQ(other.exitCode(), 0);
}

// With "record", the child writes its working folder, its own path and each argument it received,
// with a zero byte after each. Comparing that list shows how the single parameter string was
// split.
TEST(ProcessUtilTest, RunProcessSplitsParametersByTheWindowsRules) {
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder("run folder");
    const fs::path record = folder / "record";
    const std::wstring file = fs::path(WIN32_TEST_CHILD).wstring();
    const std::wstring parameters = L"record \"" + record.wstring() +
                                    L"\" --silent=1  --install_path=\"C:\\Program Files\\X\" "
                                    L"a\\\\b \\\"quoted\\\" \"\"";
    HANDLE process = PULIB::RunProcess(file.c_str(), parameters.c_str(),
                                       folder.path().wstring().c_str(), true, L"Open", nullptr);
    ASSERT_NE(process, nullptr);
    Running child(process);
    EXPECT_EQ(child.exitCode(), 0);

    std::vector<std::string> fields;
    const std::string text = halvorin_test::ReadFile(record);
    // The record is cut at each zero byte into fields, in the order the child wrote them.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\0', start);
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const std::vector<std::string> expected = {folder.path().string(),
                                               WIN32_TEST_CHILD,
                                               "record",
                                               record.string(),
                                               "--silent=1",
                                               "--install_path=C:\\Program Files\\X",
                                               "a\\\\b",
                                               "\"quoted\"",
                                               ""};
    EXPECT_EQ(fields, expected);
    // The journal shows that the call went through ShellExecuteExW with the verb exactly as
    // passed.
    EXPECT_NE(standin::ReadJournalForTesting("shell").find("ShellExecuteExW\tOpen\t"),
              std::string::npos);
}

TEST(ProcessUtilTest, RunProcessReportsTheShellError) {
    halvorin_test::TempDir folder;
    const std::wstring missing = (folder / "Launcher.exe").wstring();
    // A missing file and a missing working folder each return null and store a different shell
    // error value in instance; a null out pointer is accepted too.
    HINSTANCE instance = nullptr;
    EXPECT_EQ(PULIB::RunProcess(missing.c_str(), L"", folder.path().wstring().c_str(), true,
                                L"Open", &instance),
              nullptr);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(instance), 2);

    const std::wstring file = fs::path(WIN32_TEST_CHILD).wstring();
    const std::wstring noFolder = (folder / "none").wstring();
    EXPECT_EQ(PULIB::RunProcess(file.c_str(), L"exit 0", noFolder.c_str(), true, L"Open",
                                &instance),
              nullptr);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(instance), 3);
    EXPECT_EQ(PULIB::RunProcess(missing.c_str(), L"", nullptr, true, L"Open", nullptr), nullptr);
}

// A stand-in browser that writes its argument count and arguments to `record`.
void WriteRecorder(const fs::path& program, const fs::path& record) {
    // The script writes the argument count and each argument, each followed by '|', to a .tmp file
    // and then renames it, so a polling test never reads half a record; one URL gives "1|<url>|".
    ASSERT_TRUE(halvorin_test::WriteFile(
        program, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.string() + ".tmp'\nmv '" +
                     record.string() + ".tmp' '" + record.string() + "'\n"));
    ::chmod(program.c_str(), 0755);
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        halvorin_test::FreshMachineFolder();
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as an empty string.
        savedPath_ = path ? path : "";
        ::setenv("PATH", (bin_.path().string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    halvorin_test::TempDir bin_;
    std::string savedPath_;
};

// Only the https URL reaches the shell. The file URL, the Windows path and the URL with a line
// break are refused before any call, so the journal never names passwd or calc.
TEST_F(OpenUrlTest, OpensOnlyWebUrlsWithTheDefaultHandler) {
    EXPECT_TRUE(PULIB::OpenUrl("https://example.com/terms?lang=en"));
    EXPECT_FALSE(PULIB::OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(PULIB::OpenUrl("C:\\Windows\\System32\\calc.exe"));
    EXPECT_FALSE(PULIB::OpenUrl("https://example.com/\nnext"));
    const std::string journal = standin::ReadJournalForTesting("shell");
    EXPECT_NE(journal.find("ShellExecuteA\topen\thttps://example.com/terms?lang=en\t\t\t1\t42"),
              std::string::npos);
    EXPECT_EQ(journal.find("passwd"), std::string::npos);
    EXPECT_EQ(journal.find("calc"), std::string::npos);
}

TEST_F(OpenUrlTest, FallsBackToEdgeThenInternetExplorer) {
    // No default handler: the machine's URL opener cannot be started.
    standin::SetMachineSettingForTesting("url_opener", (bin_ / "no-opener").string());
    // A space, quotes and a trailing backslash must reach the browser unchanged, as one argument.
    const std::string url = "https://example.com/a b?q=\"x\"\\";
    EXPECT_FALSE(PULIB::OpenUrl(url));

    WriteRecorder(bin_ / "iexplore.exe", bin_ / "iexplore.record");
    EXPECT_TRUE(PULIB::OpenUrl(url));
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return fs::exists(bin_ / "iexplore.record"); }));
    EXPECT_EQ(halvorin_test::ReadFile(bin_ / "iexplore.record"), "1|" + url + "|");

    WriteRecorder(bin_ / "msedge.exe", bin_ / "msedge.record");
    EXPECT_TRUE(PULIB::OpenUrl(url));
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return fs::exists(bin_ / "msedge.record"); }));
    EXPECT_EQ(halvorin_test::ReadFile(bin_ / "msedge.record"), "1|" + url + "|");
}

// When the default handler works, no Edge start appears in the journal, even though msedge.exe is
// on PATH.
TEST_F(OpenUrlTest, EdgeIsNotTriedWhenTheDefaultHandlerWorks) {
    WriteRecorder(bin_ / "msedge.exe", bin_ / "msedge.record");
    EXPECT_TRUE(PULIB::OpenUrl("http://example.com"));
    EXPECT_EQ(standin::ReadJournalForTesting("shell").find("msedge"), std::string::npos);
}

}  // namespace
