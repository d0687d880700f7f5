// The ways a user closes an installer window, for the tables of the windows'
// close rules.
#pragma once

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "standin/qtwindows.h"
#include "windows.h"

namespace halvorin_app_test {

struct CloseWay {
    const char* name;
    std::function<void(QWidget&)> close;  // returns once the close was handled
};

// The close button ("closeButton"), Alt+F4 (WM_SYSCOMMAND with SC_CLOSE) and a
// window manager's close event (the title bar's close of a desktop, a session
// that ends).
inline std::vector<CloseWay> UserCloseWays() {
    return {
        {"close button",
         [](QWidget& window) {
             window.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
         }},
        {"SC_CLOSE",
         [](QWidget& window) {
             DWORD_PTR result = 0;
             ASSERT_NE(SendMessageTimeoutW(standin::WindowHandleOfWidget(&window), WM_SYSCOMMAND,
                                           SC_CLOSE, 0, SMTO_BLOCK, 5000, &result),
                       0);
             EXPECT_EQ(result, 0u);
         }},
        {"window manager's close",
         [](QWidget& window) {
             QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                 window.windowHandle());
         }},
    };
}

// A close quits the application; with no event loop running, every later
// loop (a message box) would end at once. Running the main loop once for
// nothing resets that.
inline void ForgetTheQuit() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace halvorin_app_test
