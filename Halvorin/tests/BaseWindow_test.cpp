// The window contract in process: the caption band, bringing a window to the
// front, and the first window's answers to the messages of other processes.
#include "BaseWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include "LauncherApp.h"
#include "PlainWindow.h"
#include "halvorin_test/Wait.h"
#include "pulib/ThreadPool.h"
#include "standin/qtwindows.h"
#include "windows.h"

namespace {

// A window of the contract with a button and a label in its top band.
class BandWindow : public IBaseWindow {
public:
    BandWindow() { initUI(); }
    void initUI() override {
        setFixedSize(400, 300);
        auto* central = new QWidget(this);
        setCentralWidget(central);
        button = new QPushButton(QStringLiteral("x"), central);
        button->setGeometry(350, 10, 40, 30);
        label = new QLabel(QStringLiteral("title"), central);
        label->setGeometry(10, 10, 100, 30);
    }
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
};

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(hwnd, message, wParam, 0, SMTO_BLOCK, 5000, &result), 0);
    return static_cast<LRESULT>(result);
}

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
        QCursor::setPos(window.mapToGlobal(row.at));
        ASSERT_EQ(window.mapFromGlobal(QCursor::pos()), row.at);
        EXPECT_EQ(Send(hwnd, WM_NCHITTEST), row.expected);
    }
}

TEST(BaseWindowTest, ActivationShowsTheWindowAndCloseStopsTheApplication) {
    CPlainWindow window(QStringLiteral("Product"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Product"));
    HWND hwnd = standin::WindowHandleOfWidget(&window);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(window.isVisible());

    // A second instance posts WM_ACTIVATE_INSTANCE.
    ASSERT_TRUE(PostMessageW(hwnd, WM_ACTIVATE_INSTANCE, 0, 0));
    ASSERT_TRUE(RunEventsUntil([&] { return window.isVisible(); }));
    EXPECT_FALSE(window.isMinimized());

    // Alt+F4: hidden, closed, and the application stopped.
    ASSERT_TRUE(CLauncherApp::instance().threadPool());
    EXPECT_EQ(Send(hwnd, WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(CLauncherApp::instance().threadPool());
}

TEST(BaseWindowTest, BringToFrontRestoresAMinimisedWindow) {
    BandWindow window;
    window.showMinimized();
    ASSERT_TRUE(RunEventsUntil([&] { return window.isMinimized(); }));
    window.bringToFront();
    ASSERT_TRUE(RunEventsUntil([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
