#include "NativeWindow.h"

#include <QWidget>

#include "pulib/WindowsInclude.h"

HWND__* NativeWindowHandle(QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    // A Qt window's id is its HWND.
    return reinterpret_cast<HWND>(widget->window()->winId());
}
