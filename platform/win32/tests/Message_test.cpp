/*
 * Tests window messaging between CallerWindow objects, other threads and a peer process. A sent
 * WM_COPYDATA arrives with its bytes, tag and sender pid, and the receiver's answer comes back to
 * the sender. Posting WM_COPYDATA is refused, and an unanswered send costs its time-out. Sends,
 * posts and window queries on closed, bogus or dead windows fail with ERROR_INVALID_WINDOW_HANDLE.
 * FindWindowW matches by class and title, and broadcasts are written to a journal instead of being
 * delivered.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstring>
#include <future>
#include <string>

#include "PeerProcess.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

using standin::CallerWindow;
using std::chrono::seconds;
using win32_test::PeerProcess;

// WM_USER is 0x0400, so this is 0x0464, the value that DescribeMessage and the broadcast journal
// print below.
constexpr UINT kActivateInstance = WM_USER + 100;

CallerWindow::Options Titled(const std::string& title) {
    CallerWindow::Options options;
    options.title = title;
    return options;
}

// Raw in-memory bytes of the value, to compare with the copied WM_COPYDATA payload byte for byte.
std::string Bytes(int32_t value) {
    std::string bytes(sizeof(value), '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

TEST(MessageTest, SendCopiesTheDataAndReturnsTheAnswer) {
    CallerWindow caller(Titled("Installer"));
    ASSERT_NE(caller.hwnd(), nullptr);
    // The answer the window returns to a send, so result must come back as 42.
    caller.setAnswerForTesting(42);
    int32_t progress = 37;
    COPYDATASTRUCT data{1, sizeof(progress), &progress};
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(
                  caller.hwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(caller.hwnd()),
                  reinterpret_cast<LPARAM>(&data), SMTO_BLOCK | SMTO_ABORTIFHUNG, 5000, &result),
              0);
    EXPECT_EQ(result, 42u);

    const auto messages = caller.messagesForTesting();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].sent);
    EXPECT_EQ(messages[0].message, static_cast<uint32_t>(WM_COPYDATA));
    EXPECT_EQ(messages[0].wParam, reinterpret_cast<uint64_t>(caller.hwnd()));
    EXPECT_TRUE(messages[0].hasCopyData);
    EXPECT_EQ(messages[0].copyDataTag, 1u);
    // The payload is copied out of the sender's int; it is not kept as a pointer.
    EXPECT_EQ(messages[0].copyData, Bytes(37));
    // The sender here is this same process, so the recorded pid is getpid().
    EXPECT_EQ(messages[0].senderPid, static_cast<uint32_t>(::getpid()));
}

TEST(MessageTest, PostedMessageArrives) {
    CallerWindow caller;
    ASSERT_TRUE(PostMessageW(caller.hwnd(), kActivateInstance, 3, 4));
    ASSERT_TRUE(caller.waitForMessagesForTesting(1, seconds(10)));
    const auto message = caller.messagesForTesting().at(0);
    EXPECT_FALSE(message.sent);
    EXPECT_EQ(message.message, static_cast<uint32_t>(kActivateInstance));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
    // A post has no sender waiting, so the description starts with "posted", and 0x0464 is
    // kActivateInstance.
    EXPECT_EQ(standin::DescribeMessage(message), "posted msg=0x0464 wParam=3 lParam=4");

    // Its data would point into the sender's memory after the call.
    int32_t value = 1;
    COPYDATASTRUCT data{1, sizeof(value), &value};
    EXPECT_FALSE(PostMessageW(caller.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    // The post is refused outright: the message is not queued and the call fails with
    // ERROR_MESSAGE_SYNC_ONLY.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST(MessageTest, WindowThatNeverAnswersCostsTheTimeOut) {
    CallerWindow caller;
    caller.setNeverAnswerForTesting(true);
    int32_t progress = 5;
    COPYDATASTRUCT data{1, sizeof(progress), &progress};
    DWORD_PTR result = 77;
    // Cleared first so that ERROR_TIMEOUT below must come from this send.
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(caller.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                  SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, &result),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // On time-out the call leaves result untouched, so the 77 written before it survives.
    EXPECT_EQ(result, 77u);
    // On a loaded machine the receiver may take the message only after the
    // sender gave up.
    EXPECT_TRUE(caller.waitForMessagesForTesting(1, seconds(10)));
    EXPECT_EQ(caller.messagesForTesting().size(), 1u);
}

TEST(MessageTest, WindowClosingDuringASendFailsTheSender) {
    // Held in a unique_ptr so the window can be destroyed by reset() while the other thread is
    // still blocked in its send.
    auto caller = std::make_unique<CallerWindow>();
    caller->setNeverAnswerForTesting(true);
    const HWND hwnd = caller->hwnd();
    auto sender = std::async(std::launch::async, [hwnd] {
        DWORD_PTR result = 0;
        const LRESULT sent =
            SendMessageTimeoutW(hwnd, kActivateInstance, 0, 0, SMTO_BLOCK, 60000, &result);
        return std::make_pair(sent, GetLastError());
    });
    // Waiting until the message is recorded proves the sender is inside its send before the window
    // is destroyed.
    ASSERT_TRUE(caller->waitForMessagesForTesting(1, seconds(10)));
    caller.reset();
    const auto [sent, error] = sender.get();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(MessageTest, UnknownWindowsFail) {
    // The handle of a window that is already destroyed when the scope below ends.
    HWND closed = nullptr;
    {
        CallerWindow caller;
        closed = caller.hwnd();
    }
    struct Row {
        const char* name;
        HWND hwnd;
    } rows[] = {
        {"null", nullptr},
        {"never allocated", reinterpret_cast<HWND>(0x10011)},
        {"out of range", reinterpret_cast<HWND>(0x123456789ull)},
        {"closed", closed},
    };
    for (const Row& row : rows) {
        // Each row checks IsWindow, PostMessageW, SendMessageTimeoutW and IsIconic, and every
        // failing call must set ERROR_INVALID_WINDOW_HANDLE.
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(IsWindow(row.hwnd));
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(row.hwnd, kActivateInstance, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        SetLastError(0);
        // Passing nullptr as the result pointer must still fail cleanly on a bad handle.
        EXPECT_EQ(SendMessageTimeoutW(row.hwnd, kActivateInstance, 0, 0, SMTO_BLOCK, 200, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(IsIconic(row.hwnd));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
}

TEST(MessageTest, FindWindowMatchesClassAndTitle) {
    halvorin_test::FreshMachineFolder();
    CallerWindow setupA(Titled("Setup A"));
    CallerWindow setupB(Titled("Setup B"));
    ASSERT_NE(setupA.hwnd(), setupB.hwnd());
    // The title is matched without regard to case: "setup b" finds "Setup B". The class here is
    // the one CallerWindow windows are found under.
    EXPECT_EQ(FindWindowW(L"#32770", L"setup b"), setupB.hwnd());
    EXPECT_EQ(FindWindowW(nullptr, L"Setup A"), setupA.hwnd());
    // A right title under another class finds nothing.
    EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Setup A"), nullptr);
    // "Setup" is only a prefix of both titles; the whole title must match.
    EXPECT_EQ(FindWindowW(L"#32770", L"Setup"), nullptr);
    // With any title, the newest window of the class.
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), setupB.hwnd());
}

// A caller window of another process: found, reached, and gone with its
// process however that process ended.
TEST(MessageTest, CallerWindowOfAnotherProcess) {
    for (const auto ending : {PeerProcess::Ending::CLOSE_INPUT, PeerProcess::Ending::KILL}) {
        SCOPED_TRACE(ending == PeerProcess::Ending::KILL ? "killed" : "exits");
        halvorin_test::FreshMachineFolder();
        PeerProcess peer({"caller", "Peer Installer"});
        ASSERT_GT(peer.pid(), 0);
        // The peer prints "caller <number>" when ready; that number is its window handle.
        const auto hwnd = reinterpret_cast<HWND>(peer.readReadyNumber("caller"));
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(FindWindowW(L"#32770", L"Peer Installer"), hwnd);
        EXPECT_TRUE(IsWindow(hwnd));

        int32_t progress = 64;
        COPYDATASTRUCT data{1, sizeof(progress), &progress};
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutW(hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                                      reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 10000, &result),
                  0);
        // The peer's window answers 1 to this send.
        EXPECT_EQ(result, 1u);
        const std::string expected =
            "sent msg=0x004a wParam=" + std::to_string(reinterpret_cast<uintptr_t>(hwnd)) +
            " dwData=1 data=40000000\n";
        EXPECT_EQ(standin::ReadJournalForTesting("peer"), expected);
        // Window states are those of this process's windows only.
        EXPECT_FALSE(ShowWindow(hwnd, SW_RESTORE));
        // The call fails with ERROR_ACCESS_DENIED rather than reaching into the other process's
        // window state.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

        // Both endings must leave the same result: the peer's window is gone either way.
        peer.end(ending);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(FindWindowW(L"#32770", L"Peer Installer"), nullptr);
        EXPECT_EQ(SendMessageTimeoutW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                      SMTO_BLOCK, 10000, &result),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        // The dead process's entry is gone once seen.
        EXPECT_TRUE(standin::WindowEntriesForTesting().empty());
    }
}

TEST(MessageTest, BroadcastsAreJournalledNotDelivered) {
    // A fresh folder gives an empty broadcast journal, so its full text can be compared below.
    halvorin_test::FreshMachineFolder();
    CallerWindow caller;
    DWORD_PTR result = 99;
    EXPECT_EQ(SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                  reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 1000,
                                  &result),
              TRUE);
    // The broadcast send succeeds, and result is set to 0.
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, kActivateInstance, 1, 2));
    EXPECT_EQ(standin::ReadJournalForTesting(standin::kBroadcastJournal),
              "SendMessageTimeoutW msg=0x001a wParam=0 flags=0x0002 timeout=1000 "
              "lParam=\"Environment\"\n"
              "PostMessageW msg=0x0464 wParam=1 lParam=2\n");
    // The caller window exists yet receives neither broadcast.
    EXPECT_TRUE(caller.messagesForTesting().empty());
}

}  // namespace
