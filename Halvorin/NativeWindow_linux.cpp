#include "NativeWindow.h"

#include <QWidget>
#include <QWindow>

#include "standin/qtwindows.h"

HWND__* NativeWindowHandle(QWidget* widget) {
    // Qt's window ids here are X11 or offscreen ids, not machine-wide HWNDs.
    return standin::WindowHandleOfWidget(widget);
}
