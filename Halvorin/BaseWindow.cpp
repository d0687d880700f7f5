#include "BaseWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <cstring>

#include "NativeWindow.h"
#include "pulib/WindowsInclude.h"
#include "widgets/StyleSheet.h"

static_assert(WM_ACTIVATE_INSTANCE == WM_USER + 100, "WM_ACTIVATE_INSTANCE is WM_USER + 100");

IBaseWindow::IBaseWindow(QWidget* parent) : QMainWindow(parent) {}

IBaseWindow::~IBaseWindow() = default;

void IBaseWindow::bringToFront() {
    if (unattended_) {
        return;
    }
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

bool IBaseWindow::raiseProgress(std::atomic<int>& progress, int value) {
    int current = progress.load();
    while (value > current) {
        // A failed exchange reloads `current`: another thread stored first.
        if (progress.compare_exchange_weak(current, value)) {
            return true;
        }
    }
    return false;
}

void IBaseWindow::onCopyDataProgress(int32_t value) {}

void IBaseWindow::initShadowedFrame(QWidget* central) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/resource/big.ico")));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWindowVisibleWidth + 2 * kWindowShadowMargin,
                 kWindowVisibleHeight + 2 * kWindowShadowMargin);
    setContentsMargins(kWindowShadowMargin, kWindowShadowMargin, kWindowShadowMargin,
                       kWindowShadowMargin);
    setStyleSheet(LauncherStyleSheet());
    // Blurred as wide as the margin, so the shadow fills it and is not cut.
    auto* shadow = new QGraphicsDropShadowEffect(central);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(kWindowShadowMargin);
    central->setGraphicsEffect(shadow);
    setCentralWidget(central);
}

void IBaseWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Not closed by Qt: the handler closes the window itself when its page
    // allows it.
    event->ignore();
    // A close while a box asks (a session that ends) would ask again over it.
    if (QApplication::activeModalWidget() != nullptr) {
        return;
    }
    closedByHandler_ = false;
    onCloseButtonClicked();
    // Qt skips a close of a window while a close of it is under way, so the
    // handler's close is this one.
    if (closedByHandler_) {
        event->accept();
    }
    closedByHandler_ = false;
}

void IBaseWindow::closeFromHandler() {
    closedByHandler_ = true;
    closing_ = true;
    close();
    closing_ = false;
}

bool IBaseWindow::isInCaptionBand() const {
    const QPoint pos = mapFromGlobal(QCursor::pos());
    return pos.y() < WINDOW_CAPTION_BAND && qobject_cast<QAbstractButton*>(childAt(pos)) == nullptr;
}

bool IBaseWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    if (eventType != "windows_generic_MSG" || message == nullptr) {
        return QMainWindow::nativeEvent(eventType, message, result);
    }
    const auto* msg = static_cast<const MSG*>(message);
    switch (msg->message) {
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(msg->lParam);
            if (data != nullptr && data->lpData != nullptr && data->dwData == COPYDATA_PROGRESS &&
                data->cbData == sizeof(int32_t)) {
                int32_t value = 0;
                std::memcpy(&value, data->lpData, sizeof(value));
                onCopyDataProgress(value);
            }
            // Left to the default processing, whatever came of it.
            break;
        }
        case WM_SYSCOMMAND:
            if (msg->wParam == SC_CLOSE) {
                onCloseButtonClicked();
                *result = 0;
                return true;
            }
            break;
        case WM_ACTIVATE_INSTANCE:
            bringToFront();
            *result = 0;
            return true;
        case WM_NCHITTEST:
            if (isInCaptionBand()) {
                *result = HTCAPTION;
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
