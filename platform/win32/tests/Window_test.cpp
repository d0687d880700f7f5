/*
 * Tests that Qt windows get Win32-style handles through the standin layer: found by class and
 * title with FindWindowW, reached with SendMessageTimeoutW, PostMessageW, ShowWindow and
 * SetWindowPos, and invalid once their widget or process is gone. Each test shows a
 * RecordingWindow, takes its HWND from standin::WindowHandleOfWidget, and checks what the window
 * recorded or what Qt reports about its geometry and visibility. Calls made from worker threads
 * only complete once the GUI thread handles them, so the tests wait with QTest::qWaitFor, which
 * keeps the Qt event loop running. The last two tests load a second module and start a peer
 * process, to check that handles agree across copies and across processes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "PeerProcess.h"
#include "RecordingWindow.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"
#include "standin/qtwindows.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

using win32_test::NativeRecord;
using win32_test::PeerProcess;
using win32_test::RecordingWindow;

// A private message number: WM_USER is 0x0400, so this is 0x0464, the value the peer's journal
// line shows below.
constexpr UINT kActivateInstance = WM_USER + 100;
// Upper bound in milliseconds for every wait on a worker thread, a posted message or the peer
// process.
constexpr int kWaitMs = 10000;

// The raw bytes of an int32 in host order, for comparing with the bytes a window recorded from a
// WM_COPYDATA payload.
std::string Bytes(int32_t value) {
    std::string bytes(sizeof(value), '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

// A shown recording window with that title.
std::unique_ptr<RecordingWindow> ShowWindowTitled(const QString& title) {
    auto window = std::make_unique<RecordingWindow>();
    window->setWindowTitle(title);
    window->resize(200, 100);
    window->show();
    return window;
}

TEST(WindowTest, ShownWindowIsFoundByClassAndCurrentTitle) {
    auto window = ShowWindowTitled("Halvorin Found");
    // Registered when shown, before anyone asks for its handle.
    const HWND found = FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Found");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(standin::WindowHandleOfWidget(window.get()), found);
    EXPECT_TRUE(IsWindow(found));

    // Renaming must update the lookup: the new title finds the same handle and the old title finds
    // nothing.
    window->setWindowTitle("Halvorin Renamed");
    EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Renamed"), found);
    EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Found"), nullptr);

    // Destroying the widget must unregister its handle, so IsWindow and FindWindowW both fail
    // afterwards.
    window.reset();
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Renamed"), nullptr);
}

// A window that was never shown must still get a handle on request, and FindWindowW and
// WindowHandleOf on its QWindow must agree with it.
TEST(WindowTest, HandleOfAWindowNotYetShown) {
    RecordingWindow window;
    window.setWindowTitle("Halvorin Hidden");
    const HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Hidden"), hwnd);
    EXPECT_EQ(standin::WindowHandleOf(window.windowHandle()), hwnd);
}

TEST(WindowTest, SendFromTheGuiThreadIsDeliveredAtOnce) {
    auto window = ShowWindowTitled("Halvorin Direct");
    const HWND hwnd = standin::WindowHandleOfWidget(window.get());
    int32_t progress = 41;
    COPYDATASTRUCT data{1, sizeof(progress), &progress};
    DWORD_PTR result = 0;
    // On the window's own thread the message is handled inside the call, so a 200 ms timeout is
    // enough; the test expects the reply to be the sent value plus one, so 41 gives 42.
    ASSERT_NE(SendMessageTimeoutW(hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                                  reinterpret_cast<LPARAM>(&data), SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                  200, &result),
              0);
    EXPECT_EQ(result, 42u);
    // The send must yield exactly one record, carrying the sender's hwnd as wParam and the
    // payload's tag and bytes.
    ASSERT_EQ(window->records().size(), 1u);
    const NativeRecord& record = window->records()[0];
    EXPECT_EQ(record.eventType, QByteArray("windows_generic_MSG"));
    EXPECT_EQ(record.hwnd, hwnd);
    EXPECT_EQ(record.message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(record.wParam, reinterpret_cast<WPARAM>(hwnd));
    EXPECT_TRUE(record.hasCopyData);
    EXPECT_EQ(record.copyDataTag, 1u);
    EXPECT_EQ(record.copyData, Bytes(41));
}

TEST(WindowTest, SendFromAnotherThreadRunsOnTheGuiThread) {
    auto window = ShowWindowTitled("Halvorin Worker");
    const HWND hwnd = standin::WindowHandleOfWidget(window.get());
    // The worker blocks in SendMessageTimeoutW until the GUI thread handles the message; it
    // returns -1 if the call fails or times out.
    auto sender = std::async(std::launch::async, [hwnd] {
        int32_t progress = 9;
        COPYDATASTRUCT data{1, sizeof(progress), &progress};
        DWORD_PTR result = 0;
        const LRESULT sent = SendMessageTimeoutW(
            hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kWaitMs, &result);
        return sent ? static_cast<int64_t>(result) : -1;
    });
    // Calling sender.get() here would block the GUI thread that the worker is waiting on; qWaitFor
    // keeps the event loop running until the future is ready.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sender.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        kWaitMs));
    EXPECT_EQ(sender.get(), 10);
    ASSERT_EQ(window->records().size(), 1u);
    // The record must be made on the application's thread, not on the worker's.
    EXPECT_EQ(window->records()[0].thread, QApplication::instance()->thread());
    EXPECT_EQ(window->records()[0].copyData, Bytes(9));
}

TEST(WindowTest, PostedMessageArrivesThroughTheEventLoop) {
    auto window = ShowWindowTitled("Halvorin Posted");
    const HWND hwnd = standin::WindowHandleOfWidget(window.get());
    ASSERT_TRUE(PostMessageW(hwnd, kActivateInstance, 0, 0));
    // PostMessageW only queues the message: nothing is recorded until the event loop runs.
    EXPECT_TRUE(window->records().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->records().empty(); }, kWaitMs));
    EXPECT_EQ(window->records()[0].message, kActivateInstance);
    EXPECT_EQ(window->records()[0].hwnd, hwnd);
}

TEST(WindowTest, RestoreAndRaiseAMinimizedWindow) {
    auto window = ShowWindowTitled("Halvorin Minimized");
    const HWND hwnd = standin::WindowHandleOfWidget(window.get());
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(ShowWindow(hwnd, SW_RESTORE));
    EXPECT_FALSE(IsIconic(hwnd));

    const QRect before = window->windowHandle()->geometry();
    // Toggling topmost with SWP_NOMOVE | SWP_NOSIZE changes only the stacking order, so the
    // geometry must come back unchanged.
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(window->windowHandle()->geometry(), before);
    // SWP_NOMOVE makes the call ignore the 0, 0 position, but the 320 by 240 size is applied.
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 320, 240, SWP_NOMOVE));
    EXPECT_EQ(window->windowHandle()->geometry().size(), QSize(320, 240));

    // ShowWindow returns whether the window was visible before the call.
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));  // it was hidden
    EXPECT_TRUE(window->isVisible());

    // From another thread the call waits for the GUI thread, as on Windows.
    auto minimizer =
        std::async(std::launch::async, [hwnd] { return ShowWindow(hwnd, SW_MINIMIZE); });
    // As with the send above, the event loop has to keep running while the worker waits.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return minimizer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        kWaitMs));
    EXPECT_TRUE(minimizer.get());
    EXPECT_TRUE(IsIconic(hwnd));
}

// The host program and the plug-in may each carry a copy of the stand-in;
// a window still gets one HWND and one entry.
TEST(WindowTest, SecondCopyOfTheStandInAgreesOnTheHandle) {
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so its exported function is
    // reached only through dlsym.
    void* module = ::dlopen(WIN32_SECOND_COPY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using HandleFunction = HWND (*)(QWindow*);
    const auto secondCopyHandle =
        reinterpret_cast<HandleFunction>(::dlsym(module, "SecondCopyWindowHandle"));
    ASSERT_NE(secondCopyHandle, nullptr);

    auto window = ShowWindowTitled("Halvorin Two Copies");
    const HWND hwnd = standin::WindowHandleOfWidget(window.get());
    // Both copies must map the same QWindow to the same HWND.
    EXPECT_EQ(secondCopyHandle(window->windowHandle()), hwnd);
    int entries = 0;
    // Counting the entries that carry this title: exactly one means the two copies did not each
    // register the window.
    for (const auto& entry : standin::WindowEntriesForTesting()) {
        entries += entry.title == "Halvorin Two Copies" ? 1 : 0;
    }
    EXPECT_EQ(entries, 1);
    // The module stays loaded: its start-up function is known to Qt.
}

// The test window in another process: found by class and title, posted and
// sent to, and gone with its process however that process ended.
TEST(WindowTest, WindowOfAnotherProcess) {
    // Each round ends the peer a different way: closing its input lets it quit, while KILL stops
    // it at once. The handle must be invalid either way.
    for (const auto ending : {PeerProcess::Ending::CLOSE_INPUT, PeerProcess::Ending::KILL}) {
        SCOPED_TRACE(ending == PeerProcess::Ending::KILL ? "killed" : "exits");
        // The journal comparisons below are exact, so each round starts from a fresh machine
        // folder.
        halvorin_test::FreshMachineFolder();
        PeerProcess peer({"window", "Halvorin Peer"});
        ASSERT_GT(peer.pid(), 0);
        // The peer prints "window <hwnd>" once its window is shown; the number is its handle as an
        // integer.
        const auto hwnd = reinterpret_cast<HWND>(peer.readReadyNumber("window"));
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Peer"), hwnd);
        EXPECT_TRUE(IsWindow(hwnd));

        const std::string hwndText = std::to_string(reinterpret_cast<uintptr_t>(hwnd));
        ASSERT_TRUE(PostMessageW(hwnd, kActivateInstance, 0, 0));
        const std::string posted =
            "windows_generic_MSG hwnd=" + hwndText + " msg=0x0464 wParam=0 lParam=0\n";
        // The peer appends each recorded message to the journal "peer"; the wait ends once the
        // journal holds exactly the posted line.
        EXPECT_TRUE(halvorin_test::WaitFor([&] {
            return standin::ReadJournalForTesting("peer") == posted;
        })) << standin::ReadJournalForTesting("peer");

        int32_t progress = 7;
        COPYDATASTRUCT data{1, sizeof(progress), &progress};
        DWORD_PTR result = 0;
        // The reply still comes back across processes: the test expects 7 to give 8, and the
        // journal line shows wParam 5, tag 1 and the four payload bytes.
        ASSERT_NE(SendMessageTimeoutW(hwnd, WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&data),
                                      SMTO_BLOCK | SMTO_ABORTIFHUNG, kWaitMs, &result),
                  0);
        EXPECT_EQ(result, 8u);
        EXPECT_EQ(standin::ReadJournalForTesting("peer"),
                  posted + "windows_generic_MSG hwnd=" + hwndText +
                      " msg=0x004a wParam=5 dwData=1 data=07000000\n");
        // For another process's window IsIconic gives false and sets ERROR_ACCESS_DENIED, which
        // the next line checks.
        EXPECT_FALSE(IsIconic(hwnd));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

        // After the peer ends, its handle must be unknown: IsWindow and FindWindowW fail, and
        // posting sets ERROR_INVALID_WINDOW_HANDLE.
        peer.end(ending);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(FindWindowW(L"Qt5152QWindowIcon", L"Halvorin Peer"), nullptr);
        EXPECT_FALSE(PostMessageW(hwnd, kActivateInstance, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
}

}  // namespace
