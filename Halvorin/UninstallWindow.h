// The uninstaller's window.
#pragma once

#include <QString>

#include "BaseWindow.h"

class CMaskedPushButton;
class CSvgButton;
class CSvgCheckBox;
class CUninstallService;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QWidget;

// The frameless uninstall window: a confirm page that asks whether to
// uninstall, with the choices to delete the game resources (unchecked) and
// the user data (checked); an uninstalling page with the progress; and a
// finished page that says goodbye. The uninstall button starts its
// CUninstallService unless the installed launcher runs (a notice then says
// so); progress and the end arrive only as CUpdateUninstallProgressEvent and
// CShowUninstallFinishPageEvent. While the uninstall runs the window cannot
// be closed (close button disabled; SC_CLOSE and a window manager's close
// ignored); on the other pages closing hides the window, stops the progress
// timer, stops the application and quits the event loop, without a question.
//
// GUI thread only, except setProgressValue and getInstallPath, which the
// script calls from the uninstall task's worker: they touch only the
// service's progress counter and its install path. Created by
// CLauncherApp::showWindow without a parent; owns its widgets through Qt
// parenthood and its service (parentless) until the process ends.
class CUninstallWindow : public IBaseWindow {
    Q_OBJECT
    Q_DISABLE_COPY(CUninstallWindow)

public:
    // The page indexes of the stacked widget.
    enum Page {
        CONFIRM_PAGE = 0,
        UNINSTALLING_PAGE = 1,
        FINISHED_PAGE = 2,
    };

    CUninstallWindow();
    ~CUninstallWindow() override;

    // A value above the service's progress is stored (the next tick shows
    // the finished page once it reaches 100); no range check.
    void setProgressValue(int value) override;
    // The install folder as the uninstall key names it; empty without one.
    QString getInstallPath() override;
    void initUI() override;

    // The page shown now (Page).
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] CUninstallService* serviceForTesting() const { return service; }

public slots:
    void onMinButtonClicked();
    // Ignored while the uninstall runs; otherwise the window closes and the
    // application stops.
    void onCloseButtonClicked() override;
    void onCancelButtonClicked();
    void onUninstallButtonClicked();

protected:
    // CShowUninstallFinishPageEvent and CUpdateUninstallProgressEvent.
    void customEvent(QEvent* event) override;

private:
    void initConnect();
    // The logos and the minimize and close buttons.
    QWidget* createTitleBar(QWidget* parent);
    void initConfirmPage();
    void initUninstallingPage();
    void initFinishPage();
    // Shows a page and enables or disables the close button with it.
    void showPage(Page page);

    CUninstallService* service = nullptr;
    QWidget* uninstallCentralWidget = nullptr;
    CSvgButton* closeButton = nullptr;
    CSvgButton* minButton = nullptr;
    CMaskedPushButton* uninstallButton = nullptr;
    CMaskedPushButton* cancelButton = nullptr;
    CMaskedPushButton* exitButton = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    CSvgCheckBox* deleteGameCheckBox = nullptr;
    CSvgCheckBox* deleteUserDataCheckBox = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* progressLabel = nullptr;
};
