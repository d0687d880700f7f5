// The HWND of a Qt window on the stand-in machine (target halvorin::win32_qt).
//
// Every top-level Qt window (not popups, tool tips or foreign windows) gets an
// HWND and a machine entry of class "Qt5152QWindowIcon" with its current
// title as soon as its native window is created, and loses both when that
// native window or the QWindow is destroyed: an application event filter,
// installed when the QGuiApplication is constructed, watches the windows'
// platform-surface events. Messages for the window are delivered on the GUI
// thread into its nativeEvent as "windows_generic_MSG", through
// QWindowSystemInterface::handleNativeEvent.
#pragma once

#include "winnt.h"

class QWindow;

namespace standin {

// The window's HWND, as winId() gives it on Windows: creates the native
// window when it has none yet and registers the window when it is not yet
// registered. GUI thread only. Null for a null window or when the window
// cannot be registered.
HWND WindowHandleOf(QWindow* window);

// The same for a widget: the HWND of its top-level window (e.g. a QMainWindow).
template <class Widget>
HWND WindowHandleOfWidget(Widget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    auto* top = widget->window();
    top->winId();  // creates the native window, as on Windows
    return WindowHandleOf(top->windowHandle());
}

}  // namespace standin
