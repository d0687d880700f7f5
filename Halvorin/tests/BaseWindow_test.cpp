// The window contract in process: the caption band, bringing a window to the
// front, the close command and close events, the progress message, the
// raise-only progress, and the first window's answers to the messages of
// other processes.
#include "BaseWindow.h"

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "halvorin_test/Wait.h"
#include "standin/qtwindows.h"
#include "windows.h"

namespace {

// A window of the contract with a button and a label in its top band; it
// counts its close handler's runs (which close it when `closesItself`) and
// records the progress it receives.
class BandWindow : public IBaseWindow {
public:
    // Calling initUI here builds the band's children before any test sends a message; inside this
    // constructor the call reaches BandWindow's own initUI.
    BandWindow() { initUI(); }
    // Counts every run. Only when closesItself is set does it go on to closeFromHandler; otherwise
    // the close goes no further and the window stays shown.
    void onCloseButtonClicked() override {
        ++closeRuns;
        if (closesItself) {
            closeFromHandler();
        }
    }
    void initUI() override {
        // A fixed size keeps the hit-test table's points inside the window.
        setFixedSize(400, 300);
        auto* central = new QWidget(this);
        setCentralWidget(central);
        button = new QPushButton(QStringLiteral("x"), central);
        // The button covers x 350 to 390 and y 10 to 40 in the top band; a hit test at (360, 20)
        // must answer 0 rather than HTCAPTION.
        button->setGeometry(350, 10, 40, 30);
        label = new QLabel(QStringLiteral("title"), central);
        // The label covers (20, 20), a point that must still drag like the empty band.
        label->setGeometry(10, 10, 100, 30);
    }
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    int closeRuns = 0;
    bool closesItself = false;
    // Every value passed to onCopyDataProgress, in order of arrival.
    std::vector<int32_t> progress;

protected:
    void onCopyDataProgress(int32_t value) override { progress.push_back(value); }
};

// A synchronous send with a 5-second limit, so a hung handler fails the test instead of blocking
// it. SendMessageTimeoutW returns zero on failure or timeout; the handler's own answer is what
// comes back.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_BLOCK, 5000, &result), 0);
    return static_cast<LRESULT>(result);
}

// Processes Qt events for up to 20 ms before each check, because posted messages and show or
// restore requests only take effect while events run.
bool RunEventsUntil(const std::function<bool()>& condition) {
    return halvorin_test::WaitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    });
}

TEST(BaseWindowTest, TopBandDragsTheWindowExceptOverButtons) {
    BandWindow window;
    window.move(100, 100);
    window.show();
    // The native handle lets the test send raw Windows messages that bypass Qt's own API.
    HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    struct Row {
        const char* name;
        QPoint at;  // in the window
        LRESULT expected;
    };
    const Row rows[] = {
        {"empty band", {200, 20}, HTCAPTION},
        {"label in the band", {20, 20}, HTCAPTION},
        {"button in the band", {360, 20}, 0},
        {"below the band", {200, WINDOW_CAPTION_BAND + 5}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Send passes lParam 0, so the position comes from the cursor set here. The ASSERT stops
        // the row if the move did not land exactly on the intended point.
        QCursor::setPos(window.mapToGlobal(row.at));
        ASSERT_EQ(window.mapFromGlobal(QCursor::pos()), row.at);
        EXPECT_EQ(Send(hwnd, WM_NCHITTEST), row.expected);
    }
}

TEST(BaseWindowTest, ActivationShowsTheWindow) {
    BandWindow window;
    HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    // Starts hidden, so the test shows that the message, not a show() call, made the window
    // visible.
    ASSERT_FALSE(window.isVisible());

    // A second instance posts WM_ACTIVATE_INSTANCE.
    ASSERT_TRUE(PostMessageW(hwnd, WM_ACTIVATE_INSTANCE, 0, 0));
    // A posted message arrives only once events are processed, hence the wait.
    ASSERT_TRUE(RunEventsUntil([&] { return window.isVisible(); }));
    EXPECT_FALSE(window.isMinimized());
}

TEST(BaseWindowTest, OnlyTheCloseCommandRunsTheCloseHandler) {
    BandWindow window;
    HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    constexpr WPARAM kMinimize = 0xF020;  // SC_MINIMIZE
    // Every command answers 0, whether or not the handler ran.
    EXPECT_EQ(Send(hwnd, WM_SYSCOMMAND, kMinimize), 0);
    // A command value next to SC_CLOSE must not count as the close command.
    EXPECT_EQ(Send(hwnd, WM_SYSCOMMAND, SC_CLOSE + 1), 0);
    EXPECT_EQ(window.closeRuns, 0);
    EXPECT_EQ(Send(hwnd, WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_EQ(window.closeRuns, 1);
}

TEST(BaseWindowTest, CloseEventsTakeTheCloseHandlersWay) {
    BandWindow window;
    window.show();
    // Delivers a close event synchronously, as a window manager would, so the handler has run by
    // the time the call returns.
    const auto windowManagerClose = [&window] {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle());
    };
    // A window manager's close and anyone's close(): the handler decides.
    windowManagerClose();
    window.close();
    // Both closes reached the handler, which declined, so the window is still shown.
    EXPECT_EQ(window.closeRuns, 2);
    EXPECT_TRUE(window.isVisible());

    // While a box over the window asks, a close is no second question.
    QDialog box(&window);
    // Runs inside the dialog's loop: the close arrives while the modal box is open, then done(0)
    // ends the box so exec returns.
    QTimer::singleShot(0, &box, [&] {
        window.close();
        box.done(0);
    });
    box.exec();
    // The count is unchanged: a close while the box is open does not run the handler a second
    // time.
    EXPECT_EQ(window.closeRuns, 2);

    // The handler's own close closes, without running the handler again.
    window.closesItself = true;
    // closeFromHandler now really closes; the count rises by one only, so the handler's own close
    // does not run the handler again.
    windowManagerClose();
    EXPECT_EQ(window.closeRuns, 3);
    EXPECT_FALSE(window.isVisible());
}

TEST(BaseWindowTest, ProgressMessageReachesTheWindowOnlyInItsForm) {
    BandWindow window;
    HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    struct Row {
        const char* name;
        ULONG_PTR tag;
        std::vector<char> data;
        bool hasStruct;
        std::vector<int32_t> expected;
    };
    // The int's raw bytes in the machine's order, as another process would copy them.
    auto bytesOf = [](int32_t value) {
        const char* bytes = reinterpret_cast<const char*>(&value);
        return std::vector<char>(bytes, bytes + sizeof(value));
    };
    const Row rows[] = {
        {"progress", COPYDATA_PROGRESS, bytesOf(42), true, {42}},
        {"negative, passed on as sent", COPYDATA_PROGRESS, bytesOf(-5), true, {-5}},
        {"above 100, passed on as sent", COPYDATA_PROGRESS, bytesOf(150), true, {150}},
        {"another tag", 2, bytesOf(42), true, {}},
        {"eight bytes", COPYDATA_PROGRESS, std::vector<char>(8, 1), true, {}},
        {"no data", COPYDATA_PROGRESS, {}, true, {}},
        {"no structure", COPYDATA_PROGRESS, {}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window.progress.clear();
        // A mutable copy, because lpData takes a non-const pointer that must stay valid for the
        // whole send.
        std::vector<char> data = row.data;
        COPYDATASTRUCT copyData{};
        copyData.dwData = row.tag;
        copyData.cbData = static_cast<DWORD>(data.size());
        // An empty payload goes out as a null pointer with size 0.
        copyData.lpData = data.empty() ? nullptr : data.data();
        // lParam 0 sends no structure at all; the row expects nothing recorded and the default
        // answer.
        const LPARAM lParam = row.hasStruct ? reinterpret_cast<LPARAM>(&copyData) : 0;
        // Never handled: the default answer.
        EXPECT_EQ(Send(hwnd, WM_COPYDATA, 0, lParam), 0);
        // Only tag COPYDATA_PROGRESS with exactly four bytes is passed on, and the value is not
        // clamped: -5 and 150 arrive unchanged.
        EXPECT_EQ(window.progress, row.expected);
    }
}

TEST(BaseWindowTest, RaiseProgressNeverLowersTheValue) {
    struct Row {
        const char* name;
        int current;
        int value;
        bool raised;
        int stored;
    };
    // Only a strictly higher value is stored and reported true. Equal, lower and negative values
    // leave the counter as it was and return false.
    const Row rows[] = {
        {"higher", 30, 31, true, 31},
        {"equal", 30, 30, false, 30},
        {"lower", 30, 20, false, 30},
        {"negative", 0, -1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> progress{row.current};
        EXPECT_EQ(IBaseWindow::raiseProgress(progress, row.value), row.raised);
        EXPECT_EQ(progress.load(), row.stored);
    }
}

TEST(BaseWindowTest, RaiseProgressNeverFallsUnderConcurrentStores) {
    std::atomic<int> progress{0};
    std::atomic<bool> writing{true};
    std::atomic<int> falls{0};
    // A reader watches the counter while four writers store climbing and
    // falling values at once; one of them ends with 100.
    std::thread reader([&] {
        // Counts each time a load is lower than the one before it; if raiseProgress only ever
        // raises, there are none.
        int last = 0;
        while (writing) {
            const int now = progress.load();
            if (now < last) {
                ++falls;
            }
            last = now;
        }
    });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&progress, writer] {
            for (int round = 0; round < 2000; ++round) {
                // Each writer cycles below 100 at its own rate, so lower values keep arriving
                // after higher ones.
                const int value = (round * (writer + 7)) % 100;
                static_cast<void>(IBaseWindow::raiseProgress(progress, value));
            }
            if (writer == 2) {
                // No cycling value reaches 100, since the modulo keeps them in 0 to 99, so this
                // final store fixes the expected end value.
                static_cast<void>(IBaseWindow::raiseProgress(progress, 100));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // The reader stops only after every writer has joined, so it watches all the stores.
    writing = false;
    reader.join();
    EXPECT_EQ(falls.load(), 0);
    EXPECT_EQ(progress.load(), 100);
}

TEST(BaseWindowTest, BringToFrontRestoresAMinimisedWindow) {
    BandWindow window;
    window.showMinimized();
    // Waits until the window really reports being minimised; otherwise bringToFront could be
    // tested on a window that never was.
    ASSERT_TRUE(RunEventsUntil([&] { return window.isMinimized(); }));
    window.bringToFront();
    // bringToFront must take the window out of the minimised state, not merely activate it.
    ASSERT_TRUE(RunEventsUntil([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
