/*
 * Tests process calls. Children are started with ShellExecuteExW and a waitable handle, and
 * ChildGuard ends any a test leaves running. Listed ids can be opened and named; a private copy of
 * the child gives it an image name no other process has. Exit codes come from normal exits and
 * TerminateProcess. A handle's access rights limit what it may do, and unknown ids and handles
 * fail.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "halvorin_test/TempDir.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "psapi.h"
#include "shellapi.h"

namespace {

namespace fs = std::filesystem;

// Starts the test child with these parameters; the handle is waitable.
HANDLE StartChild(const std::wstring& parameters, const fs::path& program = WIN32_TEST_CHILD) {
    // lpFile points into this string, so it must outlive the ShellExecuteExW call.
    const std::wstring file = program.wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Asks for hProcess to be filled in; the caller then owns that handle.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    return ShellExecuteExW(&info) ? info.hProcess : nullptr;
}

// Ends and closes a child that a test left running.
class ChildGuard {
public:
    explicit ChildGuard(HANDLE process) : process_(process) {}
    ~ChildGuard() {
        // A null handle means the start failed and there is nothing to end.
        if (process_) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 60000);
            CloseHandle(process_);
        }
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    HANDLE get() const { return process_; }

private:
    HANDLE process_;
};

std::vector<DWORD> ProcessIds() {
    // Room for 10240 ids; needed comes back in bytes and is turned into a count.
    std::vector<DWORD> ids(10240);
    DWORD needed = 0;
    EXPECT_TRUE(K32EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)),
                                 &needed));
    ids.resize(needed / sizeof(DWORD));
    return ids;
}

std::wstring ImageName(HANDLE process) {
    WCHAR buffer[4096] = {};
    DWORD size = 4096;
    // size comes back as the length written, so the wstring holds exactly the path.
    return QueryFullProcessImageNameW(process, 0, buffer, &size) ? std::wstring(buffer, size)
                                                                 : std::wstring();
}

// The id of the one process whose image is `program`, or 0.
DWORD FindProcess(const fs::path& program) {
    DWORD found = 0;
    for (DWORD id : ProcessIds()) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        // The last match wins; with a private copy of the child there is expected to be one.
        if (process && ImageName(process) == program.wstring()) {
            found = id;
        }
        if (process) {
            CloseHandle(process);
        }
    }
    return found;
}

// A copy of the test child in `folder`, so that no other test process runs
// the same image.
fs::path CopyChild(const halvorin_test::TempDir& folder, const std::string& name) {
    const fs::path copy = folder / name;
    // copy_file throws if the target exists, so each call needs a new name or folder.
    fs::copy_file(WIN32_TEST_CHILD, copy);
    return copy;
}

TEST(ProcessTest, ListedProcessesCanBeOpenedAndNamed) {
    halvorin_test::TempDir folder;
    const fs::path copy = CopyChild(folder, "Unique Name.exe");
    ChildGuard child(StartChild(L"wait", copy));
    ASSERT_NE(child.get(), nullptr);

    const std::vector<DWORD> ids = ProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentProcessId()), ids.end());
    EXPECT_NE(FindProcess(copy), 0u);

    HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    char exe[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    EXPECT_EQ(ImageName(self), fs::path(exe).wstring());
    WCHAR small[4] = {};
    DWORD size = 4;
    // Four characters cannot hold the path, so the call fails with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(QueryFullProcessImageNameW(self, 0, small, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    CloseHandle(self);
}

TEST(ProcessTest, ExitCodesOfChildren) {
    HANDLE exiting = StartChild(L"exit 5");
    ASSERT_NE(exiting, nullptr);
    ASSERT_EQ(WaitForSingleObject(exiting, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(exiting, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(exiting);

    ChildGuard waiting(StartChild(L"wait"));
    ASSERT_NE(waiting.get(), nullptr);
    // A zero time-out only polls: the running child gives WAIT_TIMEOUT and STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(waiting.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(GetExitCodeProcess(waiting.get(), &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(TerminateProcess(waiting.get(), 7));
    ASSERT_EQ(WaitForSingleObject(waiting.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(GetExitCodeProcess(waiting.get(), &code));
    EXPECT_EQ(code, 7u);
    // The process has already ended, so a second terminate fails with ERROR_ACCESS_DENIED and code
    // stays 7.
    EXPECT_FALSE(TerminateProcess(waiting.get(), 8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(ProcessTest, HandlesOfOneChildShareItsEnd) {
    halvorin_test::TempDir folder;
    const fs::path copy = CopyChild(folder, "child.exe");
    ChildGuard child(StartChild(L"wait", copy));
    ASSERT_NE(child.get(), nullptr);
    const DWORD pid = FindProcess(copy);
    ASSERT_NE(pid, 0u);
    HANDLE limited = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    ASSERT_NE(limited, nullptr);
    EXPECT_FALSE(TerminateProcess(limited, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // This handle lacks SYNCHRONIZE, so even waiting on it fails.
    EXPECT_EQ(WaitForSingleObject(limited, 0), WAIT_FAILED);
    CloseHandle(limited);

    HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    ASSERT_NE(killer, nullptr);
    ASSERT_TRUE(TerminateProcess(killer, 9));
    CloseHandle(killer);
    // The end caused through another handle is seen through the launch handle, with the code 9
    // given there.
    ASSERT_EQ(WaitForSingleObject(child.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.get(), &code));
    EXPECT_EQ(code, 9u);
}

TEST(ProcessTest, UnknownProcessesAndHandles) {
    // Neither 0 nor this large id names a process; both fail with ERROR_INVALID_PARAMETER.
    for (DWORD id : {0u, 0x7FFFFFF0u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE self = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE,
                              GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    // This process is running, so waiting on its own handle times out after 10 ms.
    EXPECT_EQ(WaitForSingleObject(self, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(self, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    CloseHandle(self);
}

}  // namespace
