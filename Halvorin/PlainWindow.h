// The window that the application shows until the install and uninstall
// windows exist.
#pragma once

#include "BaseWindow.h"

// An empty frameless window with the contract's defaults: it carries the
// translated product name as its title (so a second instance finds it), comes
// to the front on WM_ACTIVATE_INSTANCE and closes on WM_SYSCOMMAND SC_CLOSE:
// hidden, closed, the application stopped and the event loop quit. It has no
// service: no install path, no progress and no finish page.
//
// TODO: replaced by the install window (CInstallWindow) and the uninstall
// window (CUninstallWindow) with their services.
class CPlainWindow : public IBaseWindow {
    Q_OBJECT
    Q_DISABLE_COPY(CPlainWindow)

public:
    // Sets the title and builds the window (initUI).
    explicit CPlainWindow(const QString& title);
    ~CPlainWindow() override;

    void initUI() override;

    // The close handler: hide, close, stop the application, quit the loop.
    void onCloseButtonClicked() override;
};
