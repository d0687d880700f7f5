#include "BaseWindow.h"

#include <QAbstractButton>
#include <QCursor>

#include "NativeWindow.h"
#include "pulib/WindowsInclude.h"

static_assert(WM_ACTIVATE_INSTANCE == WM_USER + 100, "WM_ACTIVATE_INSTANCE is WM_USER + 100");

IBaseWindow::IBaseWindow(QWidget* parent) : QMainWindow(parent) {}

IBaseWindow::~IBaseWindow() = default;

void IBaseWindow::bringToFront() {
    if (isHidden()) {
        showNormal();
    }
    HWND hwnd = NativeWindowHandle(this);
    if (!IsWindow(hwnd)) {
        return;
    }
    if (IsIconic(hwnd)) {
        ShowWindow(hwnd, SW_RESTORE);
    }
    // Topmost and back: above every other window without staying there.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void IBaseWindow::setProgressValue(int value) {}

QString IBaseWindow::getInstallPath() { return QString(); }

bool IBaseWindow::isUpdateLauncher() { return false; }

void IBaseWindow::notifyInstallFinish() {}

QWidget* IBaseWindow::getCentralWidget() { return nullptr; }

bool IBaseWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    if (eventType == "windows_generic_MSG" && message != nullptr) {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_NCHITTEST) {
            const QPoint pos = mapFromGlobal(QCursor::pos());
            QWidget* child = childAt(pos);
            if (pos.y() < WINDOW_CAPTION_BAND && qobject_cast<QAbstractButton*>(child) == nullptr) {
                *result = HTCAPTION;
                return true;
            }
        }
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
