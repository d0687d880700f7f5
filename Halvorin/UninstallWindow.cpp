/*
 * Builds the frameless uninstall window from a title bar and a stacked widget holding three pages
 * (confirm, uninstalling, finished), added in the same order as the Page enum values. initConnect
 * wires the buttons to the slots. The uninstall button checks whether the launcher runs, then
 * switches to the uninstalling page and passes both checkbox states to the service. Progress and
 * completion reach the window only as custom events, which customEvent handles on the GUI thread;
 * the bar moves only when a value grows. Every way of closing runs through onCloseButtonClicked,
 * which refuses while the uninstalling page shows and otherwise stops the service's timer and
 * quits the application.
 */
#include "UninstallWindow.h"

#include <QColor>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "LauncherApp.h"
#include "MsgBox.h"
#include "UninstallService.h"
#include "WindowEvents.h"
#include "datamgr/LauncherInitMgr.h"
#include "trackmgr/TrackEvents.h"
#include "trackmgr/TrackMgr.h"
#include "widgets/MaskedPushButton.h"
#include "widgets/StyleSheet.h"
#include "widgets/SvgButton.h"
#include "widgets/SvgCheckBox.h"
#include "widgets/TextFit.h"

namespace {

constexpr int kTitleBarHeight = 50;
constexpr int kTitleButtonSize = 14;
constexpr int kPagesHeight = 380;
constexpr int kLogoSize = 144;
constexpr int kCheckBoxWidth = 450;
constexpr int kCheckBoxHeight = 16;
constexpr int kIndicatorSize = 16;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 48;
// Upper bound of the progress bar, and the clamp applied to progress events: a reported 120 is
// shown as 100.
constexpr int kMaxProgress = 100;

// Any init-manager env other than this string adds the logo tag to the title bar.
const char kProductionEnv[] = "prod";

// Treats the Latin-1 key as a translation key and returns the application's text for it.
QString Text(const char* key) { return CLauncherApp::instance().getText(QString::fromLatin1(key)); }

// The translated product name, the window's title.
QString ProductName() {
    // The app name from the init manager is itself used as a translation key, not shown as is.
    return CLauncherApp::instance().getText(
        QString::fromStdString(CLauncherInitMgr::getInstance().app_name));
}

// The confirm question: its first "%s" becomes the product name and "%%" a
// percent sign; anything else stays as written, because the text comes from
// a translation and is never used as a printf format.
//   "Are you sure you want to uninstall %s?", "Game" => "...uninstall Game?"
QString FillProductName(const QString& format, const QString& name) {
    QString text;
    bool filled = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // At the last character next is a null QChar, so a trailing '%' matches neither pair and
        // is copied unchanged.
        const QChar next = i + 1 < format.size() ? format.at(i + 1) : QChar();
        if (c == QLatin1Char('%') && next == QLatin1Char('%')) {
            text += c;
            // Skips the second '%' so it is not read again as the start of a new pair.
            ++i;
        } else if (c == QLatin1Char('%') && next == QLatin1Char('s') && !filled) {
            text += name;
            filled = true;
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

// "Uninstalling... 42%".
QString ProgressText(int value) {
    // The two-argument arg replaces %1 and %2 in one pass, so a "%2" inside the translated title
    // is not substituted again.
    return QStringLiteral("%1 %2%").arg(Text("UNINSTALL_ING_TITLE"), QString::number(value));
}

CMaskedPushButton* CreateButton(const char* objectName, const QString& text, QWidget* parent) {
    auto* button = new CMaskedPushButton(parent, kButtonHoverOverlay, kButtonPressedOverlay);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    return button;
}

CSvgCheckBox* CreateCheckBox(const char* objectName, const QString& text, bool checked,
                             QWidget* parent) {
    auto* box = new CSvgCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    // The width is fixed for every checkbox, while the height comes from HeightForTexts for this
    // checkbox's own text.
    box->setFixedSize(kCheckBoxWidth, HeightForTexts(*box, kCheckBoxHeight, {text}));
    box->indicatorSize = QSize(kIndicatorSize, kIndicatorSize);
    box->path = QStringLiteral(":/resource/checkbox.svg");
    box->fillOpacities[ISvgBase::HOVER] = 1.0;
    box->fillOpacities[ISvgBase::PRESSED] = 1.0;
    box->setChecked(checked);
    return box;
}

// An SVG image at its own size.
QSvgWidget* CreateSvg(const char* file, QWidget* parent) {
    auto* svg = new QSvgWidget(QStringLiteral(":/resource/") + QString::fromLatin1(file), parent);
    // Fixing the widget at the renderer's default size keeps the layout from scaling the image.
    svg->setFixedSize(svg->renderer()->defaultSize());
    return svg;
}

QLabel* CreateLogo(QWidget* parent) {
    // The style sheet gives "logoLabel" its image.
    auto* logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("logoLabel"));
    logo->setFixedSize(kLogoSize, kLogoSize);
    return logo;
}

QLabel* CreateDescription(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("descLabel"));
    label->setWordWrap(true);
    return label;
}

}  // namespace

CUninstallWindow::CUninstallWindow() {
    // The service and its init come before the UI. initConnect must follow initUI because it
    // connects the buttons that initUI creates; on null pointers the connections would not be
    // made.
    service = new CUninstallService(this);
    service->init();
    setWindowTitle(ProductName());
    initUI();
    initConnect();
}

// The service and the widgets live until the process ends.
CUninstallWindow::~CUninstallWindow() = default;

void CUninstallWindow::setProgressValue(int value) {
    // The service is set in the constructor; the null check keeps this call harmless if it arrives
    // before that.
    if (service != nullptr) {
        IBaseWindow::raiseProgress(service->progress, value);
    }
}

QString CUninstallWindow::getInstallPath() {
    // Without a service this returns an empty QString, the same value as a missing install path.
    return service != nullptr ? service->installPath : QString();
}

void CUninstallWindow::initUI() {
    // Drops the system frame and keeps the minimize hint; the title bar draws its own minimize and
    // close buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/resource/big.ico")));
    setAttribute(Qt::WA_TranslucentBackground);
    // The window is the visible area plus one shadow margin on each side. The matching contents
    // margins keep the central widget inside that border, so the drop shadow, whose blur radius is
    // the same margin, has room to draw.
    setFixedSize(kWindowVisibleWidth + 2 * kWindowShadowMargin,
                 kWindowVisibleHeight + 2 * kWindowShadowMargin);
    setContentsMargins(kWindowShadowMargin, kWindowShadowMargin, kWindowShadowMargin,
                       kWindowShadowMargin);
    setStyleSheet(LauncherStyleSheet());

    uninstallCentralWidget = new QWidget(this);
    uninstallCentralWidget->setObjectName(QStringLiteral("uninstallCentralWidget"));
    auto* shadow = new QGraphicsDropShadowEffect(uninstallCentralWidget);
    // A zero offset spreads the shadow evenly on all four sides.
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(kWindowShadowMargin);
    uninstallCentralWidget->setGraphicsEffect(shadow);
    setCentralWidget(uninstallCentralWidget);
    auto* centralLayout = new QVBoxLayout(uninstallCentralWidget);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    centralLayout->addWidget(createTitleBar(uninstallCentralWidget), 0, Qt::AlignTop);

    stackedWidget = new QStackedWidget(uninstallCentralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFixedHeight(kPagesHeight);
    stackedWidget->setContentsMargins(0, 0, 0, 26);
    centralLayout->addWidget(stackedWidget, 0, Qt::AlignBottom);

    // Pages must be added in this order, because showPage and currentPage treat the stacked index
    // as the Page value: 0, 1, 2.
    initConfirmPage();
    initUninstallingPage();
    initFinishPage();
    // showPage also sets the close button's enabled state, so createTitleBar has to run before it.
    showPage(CONFIRM_PAGE);
    MirrorMarginsForDirection(*this);
}

QWidget* CUninstallWindow::createTitleBar(QWidget* parent) {
    auto* titleBar = new QWidget(parent);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(kTitleBarHeight);
    auto* layout = new QHBoxLayout(titleBar);
    layout->setContentsMargins(9, 13, 23, 0);
    layout->setSpacing(26);

    auto* logoRow = new QHBoxLayout();
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->setSpacing(6);
    logoRow->addWidget(CreateSvg("logo.svg", titleBar), 0, Qt::AlignLeft);
    logoRow->addWidget(CreateSvg("logo_text.svg", titleBar), 0, Qt::AlignLeft);
    // In the production env this branch is skipped and the row holds only the two logo images.
    if (CLauncherInitMgr::getInstance().env != kProductionEnv) {
        QSvgWidget* tag = CreateSvg("logo_tag.svg", titleBar);
        tag->setObjectName(QStringLiteral("logoTag"));
        logoRow->addWidget(tag, 0, Qt::AlignLeft);
    }
    layout->addLayout(logoRow);
    // The stretch pushes the minimize and close buttons to the right edge.
    layout->addStretch();

    minButton = new CSvgButton(QStringLiteral(":/resource/min.svg"), titleBar);
    minButton->setObjectName(QStringLiteral("minButton"));
    minButton->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    minButton->fillOpacities[ISvgBase::HOVER] = 1.0;
    minButton->fillOpacities[ISvgBase::PRESSED] = 1.0;
    layout->addWidget(minButton, 0, Qt::AlignRight | Qt::AlignTop);

    closeButton = new CSvgButton(QStringLiteral(":/resource/close.svg"), titleBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    closeButton->fillOpacities[ISvgBase::HOVER] = 1.0;
    closeButton->fillOpacities[ISvgBase::PRESSED] = 1.0;
    // The disabled look is what the close button shows on the uninstalling page, where showPage
    // disables it.
    closeButton->fillOpacities[ISvgBase::DISABLED] = 0.7;
    // Style sheets carry no cursor.
    closeButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignTop);

    return titleBar;
}

void CUninstallWindow::initConfirmPage() {
    auto* page = new QWidget(stackedWidget);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(90, 40, 26, 0);
    layout->setSpacing(12);

    auto* titleLabel = new QLabel(FillProductName(Text("UNINSTALL_TITLE"), ProductName()), page);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel, 0, Qt::AlignTop);
    layout->addWidget(CreateDescription(Text("UNINSTALL_INFO"), page));
    // The stretch factors 1 and 5 split spare height between above and below the checkboxes: of 60
    // spare pixels, 10 go above and 50 below.
    layout->addStretch(1);

    deleteGameCheckBox =
        CreateCheckBox("deleteGameCheckBox", Text("UNINSTALL_DELETE_GAME"), false, page);
    layout->addWidget(deleteGameCheckBox);
    deleteUserDataCheckBox =
        CreateCheckBox("deleteUserDataCheckBox", Text("UNINSTALL_DELETE_USERDATA"), true, page);
    layout->addWidget(deleteUserDataCheckBox, 0, Qt::AlignTop);
    layout->addStretch(5);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    // The leading stretch right-aligns both buttons and lets the minimum widths grow for longer
    // translations.
    buttons->addStretch();
    cancelButton = CreateButton("cancelButton", Text("INSTALL_MSGBOX_CANCEL"), page);
    // Wider where the translation needs it.
    cancelButton->setMinimumWidth(kButtonWidth);
    cancelButton->setFixedHeight(kButtonHeight);
    buttons->addWidget(cancelButton, 0, Qt::AlignRight);
    uninstallButton = CreateButton("uninstallButton", Text("UNINSTALL_UNINS"), page);
    uninstallButton->setFixedHeight(kButtonHeight);
    uninstallButton->setMinimumWidth(kButtonWidth);
    buttons->addWidget(uninstallButton, 0, Qt::AlignRight);
    layout->addLayout(buttons);

    stackedWidget->addWidget(page);
}

void CUninstallWindow::initUninstallingPage() {
    auto* page = new QWidget(stackedWidget);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 49, 30, 0);
    layout->setSpacing(12);
    layout->addWidget(CreateLogo(page), 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(2);

    progressLabel = new QLabel(ProgressText(0), page);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    // The label is sized from the text of 0%; a longer translated title still fits because only a
    // minimum size is set.
    progressLabel->setMinimumSize(698, HeightForTexts(*progressLabel, 22, {progressLabel->text()}));
    layout->addWidget(progressLabel, 0, Qt::AlignBottom);

    progressBar = new QProgressBar(page);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMinimumWidth(690);
    progressBar->setFixedHeight(10);
    // The range matches the clamp in customEvent, so the bar never receives a value outside it.
    progressBar->setRange(0, kMaxProgress);
    progressBar->setValue(0);
    // The percentage appears in progressLabel instead of on the bar.
    progressBar->setTextVisible(false);
    layout->addWidget(progressBar, 0, Qt::AlignBottom);

    stackedWidget->addWidget(page);
}

void CUninstallWindow::initFinishPage() {
    auto* page = new QWidget(stackedWidget);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 40, 30, 0);
    layout->addWidget(CreateLogo(page), 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(2);

    auto* row = new QHBoxLayout();
    row->setSpacing(20);
    QLabel* description = CreateDescription(Text("UNINSTALL_ED_INFO"), page);
    description->setMinimumWidth(500);
    row->addWidget(description, 0, Qt::AlignVCenter);
    exitButton = CreateButton("exitButton", Text("UNINSTALL_BYE"), page);
    exitButton->setMinimumWidth(kButtonWidth);
    exitButton->setFixedHeight(kButtonHeight);
    row->addWidget(exitButton, 0, Qt::AlignRight);
    layout->addLayout(row);

    stackedWidget->addWidget(page);
}

void CUninstallWindow::initConnect() {
    connect(minButton, &QPushButton::clicked, this, &CUninstallWindow::onMinButtonClicked);
    connect(closeButton, &QPushButton::clicked, this, &CUninstallWindow::onCloseButtonClicked);
    // The finished page's exit button shares the close slot; because that page is not the
    // uninstalling one, the close goes ahead.
    connect(exitButton, &QPushButton::clicked, this, &CUninstallWindow::onCloseButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &CUninstallWindow::onCancelButtonClicked);
    connect(uninstallButton, &QPushButton::clicked, this,
            &CUninstallWindow::onUninstallButtonClicked);
}

int CUninstallWindow::currentPage() const { return stackedWidget->currentIndex(); }

void CUninstallWindow::showPage(Page page) {
    stackedWidget->setCurrentIndex(page);
    // Only the uninstalling page disables closing; the confirm and finished pages enable it again.
    closeButton->setEnabled(page != UNINSTALLING_PAGE);
}

void CUninstallWindow::onMinButtonClicked() { showMinimized(); }

void CUninstallWindow::onCloseButtonClicked() {
    // This guard also covers calls that do not come from the disabled button, such as
    // onCancelButtonClicked and callers through the IBaseWindow override.
    if (currentPage() == UNINSTALLING_PAGE) {
        return;
    }
    hide();
    // The timer is stopped before it is deleted, and the pointer is reset to null so a later call
    // skips this block.
    if (service->timer != nullptr) {
        service->timer->stop();
        delete service->timer;
        service->timer = nullptr;
    }
    close();
    CLauncherApp::instance().stop();
    QCoreApplication::quit();
}

void CUninstallWindow::onCancelButtonClicked() {
    // Reports the service's current deleteUserData and deleteGame flags, not the checkbox states,
    // since cancel comes before uninstall passes them on.
    CTrackMgr::getInstance().sendEvent(std::make_shared<CTrackUninstallerCancel>(
        service->deleteUserData.load(), service->deleteGame.load()));
    onCloseButtonClicked();
}

void CUninstallWindow::onUninstallButtonClicked() {
    // While the launcher runs, a notice is shown and the window stays on the confirm page with
    // nothing started.
    if (service->isLauncherRunning()) {
        CMsgBox::showMsgBox(this, true, Text("INSTALL_MSGBOX_HINT"),
                            Text("UNINSTALL_LAUNCHER_PROGRESS_RUNNING"), QString(),
                            Text("INSTALL_MSGBOX_CONFIRM"));
        return;
    }
    // Switching pages first disables closing before the service starts. Resetting the bar to 0
    // lets the first progress of this run pass the rising-only check in customEvent.
    showPage(UNINSTALLING_PAGE);
    progressBar->setValue(0);
    // Argument order is user data first, then game, the reverse of the checkboxes' layout order.
    service->uninstall(deleteUserDataCheckBox->isChecked(), deleteGameCheckBox->isChecked());
}

void CUninstallWindow::customEvent(QEvent* event) {
    // The window events lie outside QEvent::Type's named values.
    switch (static_cast<int>(event->type())) {
        case CShowUninstallFinishPageEvent::kType:
            // The cast confirms the class before acting, because another event could carry the
            // same type number.
            if (dynamic_cast<CShowUninstallFinishPageEvent*>(event) != nullptr) {
                showPage(FINISHED_PAGE);
                CTrackMgr::getInstance().sendEvent(std::make_shared<CTrackUninstallerFinish>(
                    service->deleteUserData.load(), service->deleteGame.load()));
            }
            break;
        case CUpdateUninstallProgressEvent::kType:
            if (const auto* update = dynamic_cast<CUpdateUninstallProgressEvent*>(event)) {
                // Only rising values are shown. With the bar at 40, an update of 35 is dropped and
                // 120 becomes 100, after which no further update passes.
                if (update->value > progressBar->value()) {
                    const int value = std::min(update->value, kMaxProgress);
                    progressBar->setValue(value);
                    // repaint draws immediately instead of waiting for the event loop to run a
                    // scheduled update.
                    progressBar->repaint();
                    progressLabel->setText(ProgressText(value));
                }
            }
            break;
        default:
            // Every other event type goes to IBaseWindow's handler unchanged.
            IBaseWindow::customEvent(event);
            break;
    }
}
