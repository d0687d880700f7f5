// The install window's frame and its four pages.
#include "InstallWindow.h"

#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "InstallService.h"
#include "LauncherApp.h"
#include "widgets/ClickableTextEdit.h"
#include "widgets/InstallPathEdit.h"
#include "widgets/MaskedPushButton.h"
#include "widgets/SvgButton.h"
#include "widgets/SvgCheckBox.h"
#include "widgets/TextFit.h"

namespace {

// Fixed heights and sizes of the title bar, its 14-pixel buttons, the 20-pixel launch icon and the
// 16-pixel check box indicators.
constexpr int kTitleBarHeight = 50;
constexpr int kTitleIconSize = 14;
constexpr int kBrowseIconSize = 20;
constexpr int kIndicatorSize = 16;
// The agreement sentence gets at least 20 pixels for each line it wraps to at this width, counting
// at most two lines; the autorun box takes the same width.
constexpr int kAgreementWidth = 450;
constexpr int kAgreementLineHeight = 20;
constexpr int kAgreementMaxLines = 2;
constexpr int kAgreementFontPixels = 14;

// A half-transparent white fill, which the separators below show as a thin vertical line.
const char kSeparatorStyle[] =
    "\n\t\tQLabel{\n\t\t\tbackground-color: rgba(255,255,255,0.5);\n\t\t}";

// Returns the key itself when there is no translator or the translation is empty, so an
// untranslated key shows as its own name.
QString Text(const char* key) { return CLauncherApp::instance().getText(QString::fromLatin1(key)); }

// A square title-bar icon at full opacity when hovered or pressed; its other states keep what
// CSvgButton gives them.
CSvgButton* TitleButton(const QString& path, const QString& name, QWidget* parent) {
    auto* button = new CSvgButton(path, parent);
    button->setObjectName(name);
    button->setFixedSize(kTitleIconSize, kTitleIconSize);
    button->fillOpacities[ISvgBase::HOVER] = 1.0;
    button->fillOpacities[ISvgBase::PRESSED] = 1.0;
    return button;
}

// Every box made here starts unchecked, so the agreement must be ticked and autorun chosen by the
// user.
CSvgCheckBox* CheckBox(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new CSvgCheckBox(text, parent);
    box->setObjectName(name);
    box->indicatorSize = QSize(kIndicatorSize, kIndicatorSize);
    box->path = QStringLiteral(":/resource/checkbox.svg");
    box->fillOpacities[ISvgBase::HOVER] = 1.0;
    box->fillOpacities[ISvgBase::PRESSED] = 1.0;
    box->setChecked(false);
    return box;
}

// A 1×14 line between the parts of the install location row.
QLabel* Separator(QWidget* parent) {
    auto* separator = new QLabel(parent);
    separator->setFixedSize(1, 14);
    separator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));
    return separator;
}

// The lines that the sentence takes in the font at the width, wrapping at
// word boundaries or, for a word longer than a line, anywhere.
int LineCount(const QString& sentence, const QFont& font, int width) {
    QTextLayout layout(sentence, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    // Each createLine takes the text that fits in the width, and the loop ends once all the text
    // is placed. Example: a sentence that wraps twice at 450 pixels gives three lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Empty text makes no line, and the floor of 1 keeps the agreement field at least 20 pixels
    // high.
    return std::max(lines, 1);
}

// A progress page: a label over a bar.
QWidget* ProgressPage(QLabel*& label, QProgressBar*& bar, const QString& barName,
                      Qt::Alignment alignment, QWidget* parent) {
    // Fills `label` and `bar` for the caller, so the window keeps pointers to the widgets it
    // updates.
    auto* page = new QWidget(parent);
    page->setContentsMargins(30, 0, 30, 26);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(2);
    label = new QLabel(Text("INSTALL_INSTALLING"), page);
    label->setObjectName(QStringLiteral("progressLabel"));
    // The height is computed from both texts this label may show, so the page does not change
    // height when the text changes.
    label->setMinimumSize(
        698, HeightForTexts(*label, 22, {Text("INSTALL_INSTALLING"), Text("DOWNLOADING")}));
    layout->addWidget(label, 0, alignment);
    bar = new QProgressBar(page);
    bar->setObjectName(barName);
    bar->setMinimumWidth(690);
    bar->setFixedHeight(10);
    // The bar runs 0 to 100 and takes percentages straight from the progress reports.
    bar->setRange(0, 100);
    bar->setValue(0);
    // The bar draws no text; the label above carries the words.
    bar->setTextVisible(false);
    layout->addWidget(bar, 0, alignment);
    return page;
}

}  // namespace

void CInstallWindow::initUI() {
    setObjectName(QStringLiteral("installWindow"));
    centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    initShadowedFrame(centralWidget);
    auto* centralLayout = new QVBoxLayout(centralWidget);
    centralLayout->setSpacing(0);

    auto* titleBar = new QWidget(centralWidget);
    titleBar->setFixedHeight(kTitleBarHeight);
    auto* titleLayout = new QHBoxLayout(titleBar);
    // A top margin of 13 and a right margin of 23 put the buttons in the top-right corner, and the
    // stretch before them pushes them right.
    titleLayout->setContentsMargins(0, 13, 23, 0);
    titleLayout->setSpacing(26);
    titleLayout->addStretch();
    minButton =
        TitleButton(QStringLiteral(":/resource/min.svg"), QStringLiteral("minButton"), titleBar);
    titleLayout->addWidget(minButton, 0, Qt::AlignRight | Qt::AlignTop);
    closeButton = TitleButton(QStringLiteral(":/resource/close.svg"), QStringLiteral("closeButton"),
                              titleBar);
    // The install page disables the close button, and its dimmed state shows at 0.7 opacity.
    closeButton->fillOpacities[ISvgBase::DISABLED] = 0.7;
    // The style sheet asks for the pointer; Qt style sheets have no cursor.
    closeButton->setCursor(Qt::PointingHandCursor);
    titleLayout->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignTop);
    centralLayout->addWidget(titleBar, 0, Qt::AlignTop);

    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(0, 60, 750, 380);
    stackedWidget->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps the title bar at the top and the pages at the bottom.
    centralLayout->addStretch();
    centralLayout->addWidget(stackedWidget, 0, Qt::AlignBottom);

    // addWidget appends, so this order gives the indexes 0 to 3 that the Page enum and setPage
    // rely on; reordering these calls would show the wrong pages.
    initMainPage();
    initDownloadPage();
    initInstallPage();
    initFinishPage();

    // This must follow initMainPage, which creates installEdit. The field shows the service's path
    // with native separators.
    installEdit->setText(QDir::toNativeSeparators(service->installPath()));
    const int mode = service->installMode();
    // Only a fresh install shows the location row. Recover and Upgrade relabel the button, and
    // Fresh keeps the Install text set in initMainPage.
    positionWidget->setVisible(mode == CInstallService::Fresh);
    if (mode == CInstallService::Recover) {
        installButton->setText(Text("INSTALL_RECOVER"));
    } else if (mode == CInstallService::Upgrade) {
        installButton->setText(Text("INSTALL_UPGRADE"));
    }
    setPage(MAIN_PAGE);
    // On the main page a close is allowed; it asks first.
    closeButton->setEnabled(true);

    MirrorMarginsForDirection(*this);
    // A button text too long for the room beside the agreement gets a
    // smaller font; the room is known once the page is laid out.
    LayOutNow(*this);
    FitButtonFont(*installButton);
}

void CInstallWindow::initMainPage() {
    auto* page = new QWidget(stackedWidget);
    page->setContentsMargins(26, 0, 26, 24);
    page->setMinimumHeight(370);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addStretch(3);

    positionWidget = new QWidget(page);
    positionWidget->setObjectName(QStringLiteral("positionWidget"));
    // 26 + 698 + 26 = 750, so with the page margins the row spans the full 750-pixel width.
    positionWidget->setMinimumSize(698, 44);
    positionWidget->setContentsMargins(12, 0, 12, 0);
    auto* positionLayout = new QHBoxLayout(positionWidget);
    positionLayout->setContentsMargins(0, 0, 0, 0);
    positionLayout->setSpacing(12);
    auto* posDesc = new QLabel(Text("CURRENT_INSTALL_LOCATION"), positionWidget);
    posDesc->setObjectName(QStringLiteral("posDesc"));
    posDesc->adjustSize();
    posDesc->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    positionLayout->addWidget(posDesc);
    positionLayout->addWidget(Separator(positionWidget));
    installEdit = new CInstallPathEdit(positionWidget);
    installEdit->setObjectName(QStringLiteral("installEdit"));
    installEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field takes focus only from a click, not from Tab.
    installEdit->setFocusPolicy(Qt::ClickFocus);
    positionLayout->addWidget(installEdit, 1);
    QLabel* secondSeparator = Separator(positionWidget);
    // Fixed, like the launch icon, so the path field (stretch 1) takes all the spare width in the
    // row.
    secondSeparator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    positionLayout->addWidget(secondSeparator);
    launchButton = new CSvgButton(QStringLiteral(":/resource/launch.svg"), positionWidget);
    launchButton->setObjectName(QStringLiteral("launchButton"));
    launchButton->setFixedSize(kBrowseIconSize, kBrowseIconSize);
    launchButton->fillOpacities[ISvgBase::HOVER] = 1.0;
    launchButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    launchButton->setCursor(Qt::PointingHandCursor);
    positionLayout->addWidget(launchButton, 0, Qt::AlignRight);
    layout->addWidget(positionWidget);

    // The agreement box, its sentence and the autorun box on the left; the
    // install button on the right.
    auto* row = new QHBoxLayout();
    auto* choices = new QVBoxLayout();
    choices->setSpacing(12);
    auto* agreementRow = new QHBoxLayout();
    agreementRow->setSpacing(0);
    auto* boxColumn = new QVBoxLayout();
    boxColumn->setContentsMargins(0, 2, 0, 0);
    // The box's text is only spaces; the sentence with its links is the separate text field beside
    // it.
    agreementCheckBox = CheckBox(QStringLiteral("    "), QStringLiteral("agreementCheckBox"), page);
    agreementCheckBox->setFixedSize(26, 16);
    boxColumn->addWidget(agreementCheckBox, 0, Qt::AlignTop);
    agreementRow->addLayout(boxColumn);

    clickableTextEdit = new CClickableTextEdit(page);
    clickableTextEdit->setObjectName(QStringLiteral("clickableTextEdit"));
    clickableTextEdit->setReadOnly(true);
    // Links react to the mouse, but the text cannot be selected, and the arrow cursor hides the
    // text cursor.
    clickableTextEdit->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    clickableTextEdit->viewport()->setCursor(Qt::ArrowCursor);
    // There is no scroll bar because the field is sized below to fit the whole sentence.
    clickableTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no document margin, the measured document height is the text's own height.
    clickableTextEdit->document()->setDocumentMargin(0);
    QFont font = clickableTextEdit->font();
    font.setPixelSize(kAgreementFontPixels);
    clickableTextEdit->setFont(font);
    const QString read = Text("INSTALL_LIC_READ");
    const QString user = Text("INSTALL_LIC_USER");
    const QString and_ = Text("INSTALL_LIC_AND");
    const QString privacy = Text("INSTALL_LIC_PRIVACY");
    clickableTextEdit->setHtml(agreementText(read, user, and_, privacy));
    clickableTextEdit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A plain copy joined with single spaces, the same spacing the link markup puts around the two
    // link words, so that it wraps like the shown text.
    const QString sentence = QStringLiteral("%1 %2 %3 %4").arg(read, user, and_, privacy);
    // Example: a sentence that needs three lines at 450 pixels is capped at 2, which gives a floor
    // of 40 pixels.
    const int lines = std::min(LineCount(sentence, font, kAgreementWidth), kAgreementMaxLines);
    // Taller where the sentence's lines need more than 20 pixels each. The
    // sentence is measured in a copy of the document: the field lays out its
    // own document at the width of its viewport, not yet 450 pixels here.
    clickableTextEdit->ensurePolished();
    // unique_ptr deletes the clone at the end of this function.
    std::unique_ptr<QTextDocument> laidOut(clickableTextEdit->document()->clone());
    laidOut->setTextWidth(kAgreementWidth);
    const qreal documentHeight = laidOut->size().height();
    // The height is the larger of the line floor and the rounded-up document height. Example: 2
    // lines give 40, and a 57.3-pixel document gives 58, so the field is 450×58.
    clickableTextEdit->setFixedSize(
        kAgreementWidth,
        std::max(lines * kAgreementLineHeight, static_cast<int>(std::ceil(documentHeight))));
    agreementRow->addWidget(clickableTextEdit);
    choices->addLayout(agreementRow);
    choices->setAlignment(agreementRow, Qt::AlignTop);

    autorunCheckBox =
        CheckBox(Text("AUTO_RUN_AT_STARTUP"), QStringLiteral("autorunCheckBox"), page);
    // The box uses the sentence's 450-pixel width; its height comes from HeightForTexts over its
    // own text with the 16-pixel indicator.
    autorunCheckBox->setFixedSize(kAgreementWidth, HeightForTexts(*autorunCheckBox, kIndicatorSize,
                                                                  {autorunCheckBox->text()}));
    choices->addWidget(autorunCheckBox, 0, Qt::AlignBottom);
    choices->addStretch();
    row->addLayout(choices);
    row->addStretch();

    // This is Install for a fresh run; initUI relabels it for Recover and Upgrade and then fits
    // its font.
    installButton = new CMaskedPushButton(page, kButtonHoverOverlay, kButtonPressedOverlay);
    installButton->setObjectName(QStringLiteral("installButton"));
    installButton->setMinimumWidth(140);
    installButton->setFixedHeight(48);
    installButton->setText(Text("INSTALL_INSTALL"));
    row->addWidget(installButton);
    layout->addLayout(row);

    stackedWidget->addWidget(page);
}

void CInstallWindow::initDownloadPage() {
    // With no alignment, the download page's label and bar follow the layout's default placement;
    // the install page aligns them to the bottom.
    stackedWidget->addWidget(ProgressPage(downloadProgressLabel, downloadProgressBar,
                                          QStringLiteral("downloadProgressBar"), Qt::Alignment(),
                                          stackedWidget));
}

void CInstallWindow::initInstallPage() {
    stackedWidget->addWidget(ProgressPage(installProgressLabel, installProgressBar,
                                          QStringLiteral("installProgressBar"), Qt::AlignBottom,
                                          stackedWidget));
}

void CInstallWindow::initFinishPage() {
    auto* page = new QWidget(stackedWidget);
    page->setContentsMargins(0, 0, 0, 30);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(2);
    // One centred line at the bottom of the finish page, with room for its text as HeightForTexts
    // measures it.
    auto* finishLabel = new QLabel(Text("INSTALL_RUN_LAUNCHER"), page);
    finishLabel->setObjectName(QStringLiteral("finishLabel"));
    finishLabel->setMinimumHeight(HeightForTexts(*finishLabel, 22, {finishLabel->text()}));
    finishLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(finishLabel, 0, Qt::AlignBottom);
    stackedWidget->addWidget(page);
}

// The hrefs 'user' and 'privacy' tell the two links apart. Both links are drawn in the same colour
// with no underline, and the spaces inside them keep the link words apart from the words around
// them.
QString CInstallWindow::agreementText(const QString& read, const QString& user, const QString& and_,
                                      const QString& privacy) {
    return QStringLiteral(
               "\n\t\t%1<a href='user' style='color: #D1FE1B;text-decoration: none;'> %2 "
               "</a>%3<a href='privacy' style='color: #D1FE1B;text-decoration: none;'> %4</a>")
        .arg(read, user, and_, privacy);
}
