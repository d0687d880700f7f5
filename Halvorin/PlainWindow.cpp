#include "PlainWindow.h"

#include <QCoreApplication>

#include "LauncherApp.h"

CPlainWindow::CPlainWindow(const QString& title) {
    setWindowTitle(title);
    initUI();
}

CPlainWindow::~CPlainWindow() = default;

void CPlainWindow::initUI() {
    setObjectName(QStringLiteral("plainWindow"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(kWindowVisibleWidth + 2 * kWindowShadowMargin,
                 kWindowVisibleHeight + 2 * kWindowShadowMargin);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
}

void CPlainWindow::onCloseButtonClicked() {
    hide();
    // The application is stopped before the event loop is told to quit.
    closeFromHandler();
    CLauncherApp::instance().stop();
    QCoreApplication::quit();
}
