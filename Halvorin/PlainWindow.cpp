#include "PlainWindow.h"

#include <QCoreApplication>

#include "LauncherApp.h"
#include "pulib/WindowsInclude.h"

namespace {

// The visible area and the transparent shadow margin around it.
constexpr int kVisibleWidth = 770;
constexpr int kVisibleHeight = 440;
constexpr int kShadowMargin = 10;

}  // namespace

CPlainWindow::CPlainWindow(const QString& title) {
    setWindowTitle(title);
    initUI();
}

CPlainWindow::~CPlainWindow() = default;

void CPlainWindow::initUI() {
    setObjectName(QStringLiteral("plainWindow"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(kVisibleWidth + 2 * kShadowMargin, kVisibleHeight + 2 * kShadowMargin);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
}

void CPlainWindow::onCloseButtonClicked() {
    hide();
    close();
    CLauncherApp::instance().stop();
    QCoreApplication::quit();
}

bool CPlainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    if (eventType != "windows_generic_MSG" || message == nullptr) {
        return IBaseWindow::nativeEvent(eventType, message, result);
    }
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && msg->wParam == SC_CLOSE) {
        onCloseButtonClicked();
        *result = 0;
        return true;
    }
    if (msg->message == WM_ACTIVATE_INSTANCE) {
        bringToFront();
        *result = 0;
        return true;
    }
    return IBaseWindow::nativeEvent(eventType, message, result);
}
