#include "PlainWindow.h"

#include <QCoreApplication>

#include "LauncherApp.h"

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
