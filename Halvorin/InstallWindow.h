// The installer's window.
#pragma once

#include <QString>
#include <cstdint>

#include "BaseWindow.h"

class CClickableTextEdit;
class CInstallPathEdit;
class CInstallService;
class CMaskedPushButton;
class CSvgButton;
class CSvgCheckBox;
class QLabel;
class QProgressBar;
class QStackedWidget;

// The frameless install window: the main page with the install location, the
// agreement and the autorun choice; the download page (online run); the
// install page; and the finish page, which shows once the install's data
// files are written and whose task sets the autorun value, starts the
// launcher, waits for it and then closes the window.
//
// Pages (stackedWidget) and what a close does (the close button, SC_CLOSE, a
// window manager's close event and the exit event alike):
//   0 main      asks first
//   1 download  closes at once (the download is cancelled)
//   2 install   nothing (the close button is disabled)
//   3 finish    closes at once
// Escape or the close of a failure box gives up as its first button does.
// Work reaches the window only as the window events (WindowEvents.h), which
// customEvent dispatches; the install progress that the script or the
// package reports is raised in the service and forwarded to the caller's
// window.
//
// In the silent update (run type 1) the window stays hidden and unattended
// and starts the install as soon as the event loop runs, as if Install had
// been pressed; its finish keeps the user's autorun value. Its boxes wait for
// nobody: each takes its first answer at once (CMsgBox), so a failure box
// closes the window (there is no main page to go back to) and the run ends.
//
// GUI thread, except the finish task (a worker of the application's pool)
// and the exports that may run on a worker (getInstallPath). Created without
// a parent by CLauncherApp::showWindow and kept until the process ends; it
// owns its widgets, and its service lives as long.
class CInstallWindow : public IBaseWindow {
    Q_OBJECT
    Q_DISABLE_COPY(CInstallWindow)

public:
    // The page indexes of stackedWidget.
    enum Page {
        MAIN_PAGE = 0,
        DOWNLOAD_PAGE = 1,
        INSTALL_PAGE = 2,
        FINISH_PAGE = 3,
    };

    // Creates the service (which reads the installed copy), sets the
    // translated product name as title and builds the window.
    CInstallWindow();
    ~CInstallWindow() override;

    void bringToFront() override;
    // The script's progress (NsSetProgressValue): a value in 0..100 above the
    // current progress is stored and sent to the caller's window.
    void setProgressValue(int value) override;
    // The install path with native separators.
    QString getInstallPath() override;
    // True unless this is a fresh install.
    bool isUpdateLauncher() override;
    // The script finished the install: the finish page, or the install-failed
    // box when it left no launcher or a data file could not be written.
    void notifyInstallFinish() override;
    QWidget* getCentralWidget() override;
    void initUI() override;

    // "0KB/S" for 0 or less; else two decimals and the largest unit that the
    // value strictly exceeds: 512 => "512.00BYTE/S", 1024 => "1024.00BYTE/S",
    // 1025 => "1.00KB/S", 1048577 => "1.00MB/S", above 2^30 "GB/S".
    static QString formatSpeed(double speed);

    CInstallService* service = nullptr;

public slots:
    void onMinButtonClicked();
    // The close rules of the page shown (see the class comment).
    void onCloseButtonClicked() override;
    void onLaunchButtonClicked();
    // The checks before an install, then the download or the install; a
    // click while a start is on its way does nothing.
    void onInstallButtonClicked();

protected:
    // The window events 1101 to 1108; others go to the base.
    void customEvent(QEvent* event) override;
    // Hovering the agreement sentence shows the agreement box's hover look.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The package's progress, capped at 99: the service's own end of the run
    // makes 100.
    void onCopyDataProgress(int32_t value) override;

private:
    void initConnect();
    void initMainPage();
    void initDownloadPage();
    void initInstallPage();
    void initFinishPage();

    // Posts the start of the download (online run) or of the install.
    void startInstall();
    // Hides, cleans up, closes and stops the application.
    void closeWindow();

    void showMainPage();
    // The download page, from the percentage already shown in this run.
    void showDownloadPage();
    // The download's bar and label: the percentage shown never falls in a
    // run (a transfer that starts again may report less than it had), the
    // speed is the latest.
    void showDownloadProgress(int percent, double speed);
    void showInstallPage();
    void showInstallFinishPage();
    // Shows the page with its background.
    void setPage(Page page);
    // The finish task, on a worker: `autoRun` is the autorun box's state when
    // the task was queued.
    void finishInstall(bool autoRun);

    void onInstallPathFocusOut();
    void onAgreementLinkClicked(const QString& link);
    void onAgreementTextClicked();

    // A notice over the window with the close button and a Confirm button.
    void showNotice(const char* contentKey);
    // The agreement box: true when it was accepted (its second button).
    bool askAgreement();
    // The agreement sentence "%1<link user> %2 </link>%3<link privacy> %4</link>".
    static QString agreementText(const QString& read, const QString& user, const QString& and_,
                                 const QString& privacy);

    CSvgButton* closeButton = nullptr;
    CSvgButton* minButton = nullptr;
    QWidget* positionWidget = nullptr;
    CSvgButton* launchButton = nullptr;
    CMaskedPushButton* installButton = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    CSvgCheckBox* agreementCheckBox = nullptr;
    CClickableTextEdit* clickableTextEdit = nullptr;
    CSvgCheckBox* autorunCheckBox = nullptr;
    QProgressBar* downloadProgressBar = nullptr;
    QLabel* downloadProgressLabel = nullptr;
    QProgressBar* installProgressBar = nullptr;
    QLabel* installProgressLabel = nullptr;
    QWidget* centralWidget = nullptr;
    CInstallPathEdit* installEdit = nullptr;
    // An install start is posted and the main page not shown since.
    bool startPosted_ = false;
    // The highest download percentage shown in this run.
    int downloadPercent_ = 0;
};
