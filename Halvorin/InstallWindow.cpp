#include "InstallWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <algorithm>

#include "InstallService.h"
#include "LauncherApp.h"
#include "MsgBox.h"
#include "WindowEvents.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Timber.h"
#include "pulib/ProcessUtil.h"
#include "widgets/ClickableTextEdit.h"
#include "widgets/InstallPathEdit.h"
#include "widgets/MaskedPushButton.h"
#include "widgets/SvgButton.h"
#include "widgets/SvgCheckBox.h"

namespace {

// The most that the package's progress messages can raise the progress to.
constexpr int kPackageProgressCap = 99;

// The background of each page, the whole style of centralWidget.
const char* const kPageBackgrounds[] = {
    "QWidget#centralWidget{image: url(:/resource/bg_install.png);border-radius: 20px;}",
    "QWidget#centralWidget{image: url(:/resource/bg_installing.png);border-radius: 20px;}",
    "QWidget#centralWidget{image: url(:/resource/bg_installing.png);border-radius: 20px;}",
    "QWidget#centralWidget{image: url(:/resource/bg_install_finish.png);border-radius: 20px;}",
};

QString Text(const char* key) { return CLauncherApp::instance().getText(QString::fromLatin1(key)); }

}  // namespace

CInstallWindow::CInstallWindow() : IBaseWindow(nullptr) {
    service = new CInstallService(this);
    setWindowTitle(CLauncherApp::instance().getText(
        QString::fromStdString(CLauncherInitMgr::getInstance().app_name)));
    initUI();
    initConnect();
    if (IsSilentUpdate(CLauncherApp::instance().getOptions()->type)) {
        // Nobody sees this window: the install starts once the event loop
        // runs. A folder that cannot be written leaves no launcher, which the
        // install-failed box then tells.
        static_cast<void>(service->prepareInstallFolder());
        startInstall();
    }
}

// The widgets go with the window; the service lives until the process ends.
CInstallWindow::~CInstallWindow() = default;

void CInstallWindow::initConnect() {
    connect(minButton, &QPushButton::clicked, this, &CInstallWindow::onMinButtonClicked);
    connect(closeButton, &QPushButton::clicked, this, &CInstallWindow::onCloseButtonClicked);
    connect(launchButton, &QPushButton::clicked, this, &CInstallWindow::onLaunchButtonClicked);
    connect(installButton, &QPushButton::clicked, this, &CInstallWindow::onInstallButtonClicked);
    connect(installEdit, &CInstallPathEdit::focusOut, this, &CInstallWindow::onInstallPathFocusOut);
    connect(clickableTextEdit, &CClickableTextEdit::linkClicked, this,
            &CInstallWindow::onAgreementLinkClicked);
    connect(clickableTextEdit, &CClickableTextEdit::textClicked, this,
            &CInstallWindow::onAgreementTextClicked);
    clickableTextEdit->installEventFilter(this);
}

void CInstallWindow::bringToFront() { IBaseWindow::bringToFront(); }

void CInstallWindow::setProgressValue(int value) {
    if (service == nullptr || value < 0 || value > 100) {
        return;
    }
    if (raiseProgress(service->progress(), value)) {
        CLauncherApp::instance().notifyUpdateProgress(value);
    }
}

QString CInstallWindow::getInstallPath() {
    return service != nullptr ? QDir::toNativeSeparators(service->installPath()) : QString();
}

bool CInstallWindow::isUpdateLauncher() {
    return service != nullptr && service->installMode() != CInstallService::Fresh;
}

void CInstallWindow::notifyInstallFinish() {
    if (service->completeInstall()) {
        showInstallFinishPage();
    }
}

QWidget* CInstallWindow::getCentralWidget() { return centralWidget; }

void CInstallWindow::onCopyDataProgress(int32_t value) {
    TIMBER_LOG(timber::Debug, "receive progress %d.", static_cast<int>(value));
    if (service == nullptr) {
        return;
    }
    const int capped = std::min(static_cast<int>(value), kPackageProgressCap);
    if (capped >= 0 && raiseProgress(service->progress(), capped)) {
        CLauncherApp::instance().notifyUpdateProgress(capped);
    }
}

void CInstallWindow::onMinButtonClicked() { showMinimized(); }

void CInstallWindow::onCloseButtonClicked() {
    const int page = stackedWidget->currentIndex();
    if (page == INSTALL_PAGE) {
        return;
    }
    if (page == MAIN_PAGE) {
        bringToFront();
        const int answer = CMsgBox::showMsgBox(
            this, true, Text("INSTALL_MSGBOX_HINT"), Text("INSTALL_MSGBOX_QUIT"),
            Text("INSTALL_MSGBOX_CANCEL"), Text("INSTALL_MSGBOX_CONFIRM"));
        if (answer != MSGBOX_RESULT_SECOND) {
            return;
        }
        service->sendCancelEvent();
    }
    closeWindow();
}

void CInstallWindow::closeWindow() {
    hide();
    service->cleanup();
    closeFromHandler();
    CLauncherApp::instance().stop();
    QCoreApplication::quit();
}

void CInstallWindow::onLaunchButtonClicked() {
    installEdit->setText(QDir::toNativeSeparators(service->selectInstallPath(QString(), true)));
    installEdit->repaint();
}

void CInstallWindow::onInstallPathFocusOut() {
    if (service == nullptr) {
        return;
    }
    installEdit->setText(
        QDir::toNativeSeparators(service->selectInstallPath(installEdit->text(), false)));
    installEdit->repaint();
}

void CInstallWindow::onInstallButtonClicked() {
    if (startPosted_) {
        return;
    }
    if (!agreementCheckBox->isChecked() && !askAgreement()) {
        return;
    }
    const bool fresh = service->installMode() == CInstallService::Fresh;
    if (service->isLauncherRunning()) {
        showNotice(fresh ? "INSTALL_CHKRUN_OK" : "INSTALL_LAUNCHER_PROGRESS_RUNNING");
        return;
    }
    if (!service->isInstallPathUsable()) {
        showNotice("DISK_SPACE_NOT_EXIST");
        return;
    }
    if (!service->checkDiskSpaceIsEnough()) {
        showNotice("DISK_SPACE_NOT_ENOUGH");
        return;
    }
    const QString path = service->installPath();
    if (fresh && QFileInfo::exists(QDir(path).filePath(QStringLiteral("Launcher.exe")))) {
        showNotice("INSTALLED_CHKDIR_TIP");
        return;
    }
    // Before anything is downloaded or run: a folder that cannot be made or
    // written is the path's fault, not the network's.
    if (!service->prepareInstallFolder()) {
        showNotice("DISK_SPACE_NOT_EXIST");
        return;
    }
    startInstall();
}

void CInstallWindow::startInstall() {
    service->sendStartEvent();
    // Until the main page shows again, a further click starts nothing.
    startPosted_ = true;
    if (CLauncherApp::instance().getOptions()->type ==
        static_cast<int32_t>(OptionsType::Downloader)) {
        QCoreApplication::postEvent(this, new CStartDownloadEvent());
    } else {
        QCoreApplication::postEvent(this, new CStartInstallEvent());
    }
}

bool CInstallWindow::askAgreement() {
    // Built here rather than through showMsgBox: its links open the pages.
    auto* box = new CMsgBox(Text("INSTALL_MSGBOX_HINT"),
                            agreementText(Text("HAS_READ_AND_AGREE"), Text("INSTALL_LIC_USER"),
                                          Text("INSTALL_LIC_AND"), Text("INSTALL_LIC_PRIVACY")),
                            QString(), Text("AGREE_AND_CONTINUE"), this);
    box->setCloseButtonVisible(true);
    connect(box, &CMsgBox::linkActivated, this, &CInstallWindow::onAgreementLinkClicked);
    const int answer = box->exec();
    delete box;
    update();
    if (answer != MSGBOX_RESULT_SECOND) {
        return false;
    }
    agreementCheckBox->setChecked(true);
    return true;
}

void CInstallWindow::showNotice(const char* contentKey) {
    CMsgBox::showMsgBox(this, true, Text("INSTALL_MSGBOX_HINT"), Text(contentKey), QString(),
                        Text("INSTALL_MSGBOX_CONFIRM"));
}

void CInstallWindow::onAgreementLinkClicked(const QString& link) {
    const CLauncherInitMgr& init = CLauncherInitMgr::getInstance();
    // A page that does not open leaves nothing to do here.
    if (link == QStringLiteral("user")) {
        static_cast<void>(PULIB::OpenUrl(init.getUserAgreementUrl()));
    } else if (link == QStringLiteral("privacy")) {
        static_cast<void>(PULIB::OpenUrl(init.getPrivacyAgreementUrl()));
    }
}

void CInstallWindow::onAgreementTextClicked() {
    agreementCheckBox->setChecked(!agreementCheckBox->isChecked());
}

bool CInstallWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched->objectName() == QStringLiteral("clickableTextEdit")) {
        if (event->type() == QEvent::Enter) {
            agreementCheckBox->setAttribute(Qt::WA_UnderMouse, true);
            agreementCheckBox->update();
        } else if (event->type() == QEvent::Leave) {
            agreementCheckBox->setAttribute(Qt::WA_UnderMouse, false);
            agreementCheckBox->update();
        }
    }
    return IBaseWindow::eventFilter(watched, event);
}

void CInstallWindow::setPage(Page page) {
    stackedWidget->setCurrentIndex(page);
    centralWidget->setStyleSheet(QString::fromLatin1(kPageBackgrounds[page]));
}

void CInstallWindow::showMainPage() {
    setPage(MAIN_PAGE);
    closeButton->setEnabled(true);
    startPosted_ = false;
}

void CInstallWindow::showDownloadPage() {
    // A retry resumes the download: the page goes on from the percentage
    // already shown.
    downloadProgressBar->setValue(downloadPercent_);
    setPage(DOWNLOAD_PAGE);
    showDownloadProgress(downloadPercent_, 0.0);
    service->download();
}

void CInstallWindow::showDownloadProgress(int percent, double speed) {
    downloadPercent_ = std::max(downloadPercent_, percent);
    downloadProgressBar->setValue(downloadPercent_);
    downloadProgressBar->repaint();
    downloadProgressLabel->setText(QStringLiteral("%1 %2% (%3)")
                                       .arg(Text("DOWNLOADING"), QString::number(downloadPercent_),
                                            formatSpeed(speed)));
}

void CInstallWindow::showInstallPage() {
    installProgressBar->setValue(0);
    setPage(INSTALL_PAGE);
    closeButton->setEnabled(false);
    service->install();
}

void CInstallWindow::showInstallFinishPage() {
    setPage(FINISH_PAGE);
    closeButton->setEnabled(true);
    // The box is off screen while the task runs: its state is taken now.
    const bool autoRun = autorunCheckBox->isChecked();
    // Not queued once the application has stopped: the page stays, and the
    // close button ends the run.
    static_cast<void>(
        CInstallService::queueTask("finish task", [this, autoRun] { finishInstall(autoRun); }));
}

void CInstallWindow::finishInstall(bool autoRun) {
    // A hidden update leaves the user's autorun choice as it is.
    if (!IsSilentUpdate(CLauncherApp::instance().getOptions()->type)) {
        service->setAutoRun(autoRun);
    }
    // The data files are written: the install did not fail before this page.
    // Returns when the launcher has ended.
    service->startLauncher();
    QCoreApplication::postEvent(this, new CExitEvent());
}

void CInstallWindow::customEvent(QEvent* event) {
    switch (static_cast<int>(event->type())) {
        case CShowMainPageEvent::kType:
            showMainPage();
            return;
        case CShowMsgBoxEvent::kType: {
            const auto* box = dynamic_cast<const CShowMsgBoxEvent*>(event);
            if (box == nullptr) {
                break;
            }
            // Copied: the box runs its own event loop before the answer counts.
            const QString firstButtonText = box->firstButtonText;
            const QString secondButtonText = box->secondButtonText;
            const bool retryIsInstall = box->retryIsInstall;
            int answer = CMsgBox::showMsgBox(this, box->showCloseButton, box->title, box->content,
                                             firstButtonText, secondButtonText);
            if (firstButtonText.isEmpty() || secondButtonText.isEmpty()) {
                // A notice. On the download page it tells why the download
                // cannot begin (the package's path is taken): nothing goes on
                // there, so the main page shows, where another folder can be
                // chosen.
                if (stackedWidget->currentIndex() == DOWNLOAD_PAGE) {
                    showMainPage();
                }
                return;
            }
            // Escape and the box's own close dismiss it as its first button
            // does, back to the main page: left on the install page, whose
            // close is disabled, the user would have no way out.
            if (answer == MSGBOX_RESULT_CLOSE) {
                answer = MSGBOX_RESULT_FIRST;
            }
            if (answer == MSGBOX_RESULT_SECOND) {
                if (retryIsInstall) {
                    showInstallPage();
                } else {
                    showDownloadPage();
                }
            } else if (isUnattended()) {
                // A hidden window has no main page to go back to.
                closeWindow();
            } else if (answer == MSGBOX_RESULT_FIRST) {
                QCoreApplication::postEvent(this, new CShowMainPageEvent());
            }
            return;
        }
        case CStartDownloadEvent::kType:
            showDownloadPage();
            return;
        case CStartInstallEvent::kType:
            showInstallPage();
            return;
        case CUpdateDownloadProgressEvent::kType:
            if (const auto* progress = dynamic_cast<const CUpdateDownloadProgressEvent*>(event)) {
                showDownloadProgress(progress->percent, progress->speed);
            }
            return;
        case CUpdateInstallProgressEvent::kType:
            if (const auto* progress = dynamic_cast<const CUpdateInstallProgressEvent*>(event)) {
                if (progress->value > installProgressBar->value()) {
                    installProgressBar->setValue(progress->value);
                    installProgressBar->repaint();
                    installProgressLabel->setText(QStringLiteral("%1 %2%").arg(
                        Text("INSTALL_INSTALLING"), QString::number(progress->value)));
                }
            }
            return;
        case CShowInstallFinishPageEvent::kType:
            showInstallFinishPage();
            return;
        case CExitEvent::kType:
            onCloseButtonClicked();
            return;
        default:
            break;
    }
    IBaseWindow::customEvent(event);
}

QString CInstallWindow::formatSpeed(double speed) {
    if (speed <= 0) {
        return QStringLiteral("0KB/S");
    }
    struct Unit {
        double size;
        const char* name;
    };
    static const Unit kUnits[] = {
        {1073741824.0, "GB/S"},
        {1048576.0, "MB/S"},
        {1024.0, "KB/S"},
    };
    for (const Unit& unit : kUnits) {
        if (speed > unit.size) {
            return QString::number(speed / unit.size, 'f', 2) + QString::fromLatin1(unit.name);
        }
    }
    return QString::number(speed, 'f', 2) + QStringLiteral("BYTE/S");
}
