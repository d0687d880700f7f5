/*
 * Tests module and resource calls. GetModuleFileNameW for the program (null handle or
 * GetModuleHandleW) gives the same path as /proc/self/exe and is cut to a short buffer with
 * ERROR_INSUFFICIENT_BUFFER. Resources registered through standin::RegisterResource are found by
 * integer or "#number" type and by name in any case. Misses report whether the name or the type
 * was absent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "standin/machine.h"
#include "windows.h"

namespace {

// Registered as resource data; sizeof includes the trailing NUL, so the size checked below is 15.
const char kPayload[] = "resource bytes";

std::wstring ExePath() {
    char buffer[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // A failed readlink returns -1; that gives an empty path instead of a negative length.
    std::string narrow(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    return std::wstring(narrow.begin(), narrow.end());
}

TEST(ModuleTest, ModuleFileNameOfTheProgram) {
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    EXPECT_EQ(std::wstring(buffer), ExePath());
    EXPECT_EQ(length, ExePath().size());
}

TEST(ModuleTest, ModuleFileNameCutToTheBuffer) {
    WCHAR buffer[4] = {L'x', L'x', L'x', L'x'};
    // With room for 4 characters the call writes 3 plus a NUL and returns 4, the buffer size, to
    // signal the cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[3], L'\0');
    EXPECT_EQ(std::wstring(buffer), ExePath().substr(0, 3));
}

TEST(ModuleTest, ProgramHandleNamesTheProgram) {
    HMODULE module = GetModuleHandleW(nullptr);
    ASSERT_NE(module, nullptr);
    WCHAR buffer[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(module, buffer, MAX_PATH), 0u);
    EXPECT_EQ(std::wstring(buffer), ExePath());
}

TEST(ModuleTest, UnknownModuleFails) {
    WCHAR buffer[MAX_PATH] = {};
    // No module has this handle, so the call fails with ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x10), buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleTest, RegisteredResourceIsFoundByIdOrNumberText) {
    // Registers kPayload as type 256 under the name IDR_TESTDATA, tied to the address of kPayload.
    ASSERT_TRUE(standin::RegisterResource(&kPayload, 256, L"IDR_TESTDATA", kPayload,
                                          sizeof(kPayload)));
    HMODULE module = GetModuleHandleW(nullptr);
    struct Row {
        const char* name;
        LPCWSTR type;
        LPCWSTR resource;
    } rows[] = {
        {"integer type", MAKEINTRESOURCEW(256), L"IDR_TESTDATA"},
        {"type as #256", L"#256", L"IDR_TESTDATA"},
        {"name in other case", MAKEINTRESOURCEW(256), L"idr_testdata"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HRSRC info = FindResourceW(module, row.resource, row.type);
        ASSERT_NE(info, nullptr);
        HGLOBAL loaded = LoadResource(module, info);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(SizeofResource(module, info), sizeof(kPayload));
        // LockResource gives back the registered bytes, compared here as a C string.
        EXPECT_STREQ(static_cast<const char*>(LockResource(loaded)), kPayload);
    }
}

TEST(ModuleTest, MissingResourceNamesWhatIsMissing) {
    ASSERT_TRUE(standin::RegisterResource(&kPayload, 256, L"IDR_PRESENT", kPayload, 1));
    HMODULE module = GetModuleHandleW(nullptr);
    EXPECT_EQ(FindResourceW(module, L"IDR_ABSENT", MAKEINTRESOURCEW(256)), nullptr);
    // The type exists but not the name, so the error names the resource name.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module, L"IDR_PRESENT", MAKEINTRESOURCEW(257)), nullptr);
    // The name exists only under type 256, so asking for type 257 reports the type as missing.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(ModuleTest, IdsAreThoseOfTheProcessAndThread) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    EXPECT_NE(GetCurrentThreadId(), 0u);
    // 0x7777 was never handed out, so closing it fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(CloseHandle(reinterpret_cast<HANDLE>(0x7777)), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
