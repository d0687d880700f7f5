/*
 * Tests named mutexes. A name stays taken while any handle to it is open in this process or in a
 * peer process, and is free again once all handles close or the holding process exits or is
 * killed. Names are compared exactly: case, separators and length keep them apart. Only the thread
 * that owns a mutex can release it.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "windows.h"

namespace {

using win32_test::PeerProcess;

TEST(MutexTest, NameExistsWhileAnyHandleIsOpen) {
    HANDLE first = CreateMutexW(nullptr, TRUE, L"installWindow_Local");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, TRUE, L"installWindow_Local");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Names are case-sensitive, as kernel object names are.
    HANDLE other = CreateMutexW(nullptr, TRUE, L"INSTALLWINDOW_LOCAL");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    EXPECT_TRUE(CloseHandle(first));
    // first is closed but second still holds the name, so it still exists.
    HANDLE third = CreateMutexW(nullptr, FALSE, L"installWindow_Local");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(third));

    // All three handles to the name are closed now, so the name is created anew.
    HANDLE again = CreateMutexW(nullptr, TRUE, L"installWindow_Local");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(CloseHandle(other));
}

TEST(MutexTest, OnlyTheOwningThreadReleases) {
    HANDLE owned = CreateMutexW(nullptr, TRUE, L"uninstallWindow_Owned");
    ASSERT_NE(owned, nullptr);
    // A handle opened on an existing name does not take ownership.
    HANDLE opened = CreateMutexW(nullptr, TRUE, L"uninstallWindow_Owned");
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    EXPECT_TRUE(ReleaseMutex(opened));  // the same object, owned by this thread
    // The single ownership was given up through opened, so the thread no longer owns the object
    // and this release fails.
    EXPECT_FALSE(ReleaseMutex(owned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_FALSE(ReleaseMutex(reinterpret_cast<HANDLE>(0x7777)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE unowned = CreateMutexW(nullptr, FALSE, L"uninstallWindow_Unowned");
    // Created with FALSE, so no thread owns it and releasing fails with ERROR_NOT_OWNER.
    EXPECT_FALSE(ReleaseMutex(unowned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(owned);
    CloseHandle(opened);
    CloseHandle(unowned);
}

// One process holds the name, another finds it taken; once the holder has
// ended, however it ended, the name is free again.
TEST(MutexTest, NameIsFreeOnceTheHoldingProcessEnds) {
    struct Row {
        const char* name;
        const wchar_t* mutexName;
        PeerProcess::Ending ending;
    } rows[] = {
        {"holder exits", L"installWindow_Exit", PeerProcess::Ending::CLOSE_INPUT},
        {"holder is killed", L"installWindow_Killed", PeerProcess::Ending::KILL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A character-by-character narrowing, which only carries ASCII names intact.
        const std::string narrow(row.mutexName, row.mutexName + std::wcslen(row.mutexName));
        PeerProcess holder({"mutex", narrow});
        ASSERT_GT(holder.pid(), 0);
        // The peer's ready line gives the last error of its create call: 0 means it took the name.
        ASSERT_EQ(holder.readLine(), "mutex 0");

        HANDLE taken = CreateMutexW(nullptr, TRUE, row.mutexName);
        ASSERT_NE(taken, nullptr);
        // The peer holds the name, so this process only opens the existing mutex.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        ASSERT_TRUE(CloseHandle(taken));

        holder.end(row.ending);

        HANDLE mine = CreateMutexW(nullptr, TRUE, row.mutexName);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        // Now this process holds it, and a second process is the one refused.
        PeerProcess second({"mutex", narrow});
        // 183 is ERROR_ALREADY_EXISTS: the second peer found the name held by this process.
        EXPECT_EQ(second.readLine(), "mutex 183");
        EXPECT_TRUE(CloseHandle(mine));
    }
}

TEST(MutexTest, UnusualNamesAreKeptApart) {
    // Pairs that differ by one character or in length, such as the two separators or 300 and 301
    // characters, must be separate names.
    const std::wstring names[] = {L"Global\\a b", L"Global/a b",           L"\u4e2d\u6587",
                                  L"..",          std::wstring(300, L'x'), std::wstring(301, L'x')};
    std::vector<HANDLE> handles;
    for (const std::wstring& name : names) {
        handles.push_back(CreateMutexW(nullptr, TRUE, name.c_str()));
        ASSERT_NE(handles.back(), nullptr);
        // Every create must be new; an ERROR_ALREADY_EXISTS here would mean two of these names
        // collided.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    for (HANDLE handle : handles) {
        CloseHandle(handle);
    }
}

}  // namespace
