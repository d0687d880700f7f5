// The native window handle (HWND) of a Qt widget's top-level window.
#pragma once

class QWidget;
struct HWND__;  // HWND is HWND__* (declared by the Windows header)

// The HWND of the widget's window, creating its native window when it has
// none yet; null for a null widget. GUI thread only.
HWND__* NativeWindowHandle(QWidget* widget);
