/*
 * Builds and runs a frameless modal question box over a launcher window, with a title, wrapped
 * content, an optional close button and up to two text buttons. The constructor lays the widgets
 * out and makes the title, the content and the body taller when the texts need more room;
 * initConnect then ties each button that exists to done with its own result code. showMsgBox
 * builds a fresh box for each question, runs it and deletes it. exec shows the box only when the
 * parent window is attended; an unattended window gets an answer at once, without a user. Clicked
 * links in the content are passed on through linkActivated.
 */
#include "MsgBox.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <algorithm>

#include "BaseWindow.h"
#include "filelog/Timber.h"
#include "widgets/MaskedPushButton.h"
#include "widgets/StyleSheet.h"
#include "widgets/SvgButton.h"
#include "widgets/TextFit.h"

namespace {

constexpr int kBodyWidth = 400;
constexpr int kBodyHeight = 206;
constexpr int kCloseButtonSize = 14;
constexpr int kTitleHeight = 24;
constexpr int kContentHeight = 70;
constexpr int kButtonMinimumWidth = 96;
constexpr int kButtonHeight = 40;

}  // namespace

CMsgBox::CMsgBox(const QString& title, const QString& content, const QString& firstButtonText,
                 const QString& secondButtonText, QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setStyleSheet(LauncherStyleSheet());
    // The box sits at the parent's top-left corner shifted by the shadow margin, or at (margin,
    // margin) when there is no parent.
    const QPoint origin = parent != nullptr ? parent->geometry().topLeft() : QPoint();
    setGeometry(QRect(origin + QPoint(kWindowShadowMargin, kWindowShadowMargin),
                      QSize(kWindowVisibleWidth, kWindowVisibleHeight)));

    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("msgboxCentralWidget"));
    centralWidget->setFixedSize(kWindowVisibleWidth, kWindowVisibleHeight);
    auto* centralLayout = new QVBoxLayout(centralWidget);

    auto* bodyWidget = new QWidget(centralWidget);
    bodyWidget->setObjectName(QStringLiteral("msgboxBodyWidget"));
    bodyWidget->setFixedSize(kBodyWidth, kBodyHeight);
    centralLayout->addWidget(bodyWidget, 0, Qt::AlignCenter);
    auto* bodyLayout = new QVBoxLayout(bodyWidget);
    bodyLayout->setContentsMargins(22, 7, 7, 22);
    bodyLayout->setSpacing(4);

    closeButton = new CSvgButton(QStringLiteral(":/resource/close.svg"), bodyWidget);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    // The close icon is fully opaque when hovered or pressed and dimmed to 0.7 when disabled.
    closeButton->fillOpacities[ISvgBase::HOVER] = 1.0;
    closeButton->fillOpacities[ISvgBase::PRESSED] = 1.0;
    closeButton->fillOpacities[ISvgBase::DISABLED] = 0.7;
    bodyLayout->addWidget(closeButton, 0, Qt::AlignRight);

    // The title and the content are taller, and the body with them, where
    // a translation needs more room.
    msgboxTitle = new QLabel(title, bodyWidget);
    msgboxTitle->setObjectName(QStringLiteral("msgboxTitle"));
    msgboxTitle->setFixedHeight(HeightForTexts(*msgboxTitle, kTitleHeight, {title}));
    bodyLayout->addWidget(msgboxTitle);

    msgboxContent = new QLabel(content, bodyWidget);
    msgboxContent->setObjectName(QStringLiteral("msgboxContent"));
    msgboxContent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    msgboxContent->setWordWrap(true);
    // Polishing first applies the style sheet's font, so heightForWidth measures the wrapped text
    // in the font it will be drawn with.
    msgboxContent->ensurePolished();
    const QMargins margins = bodyLayout->contentsMargins();
    // The text is wrapped at 400 - 22 - 7 = 371 px, and the height never drops below 70: text that
    // needs 90 px gets 90.
    msgboxContent->setFixedHeight(
        std::max(kContentHeight,
                 msgboxContent->heightForWidth(kBodyWidth - margins.left() - margins.right())));
    bodyLayout->addWidget(msgboxContent);
    // The body grows by whatever the title and the content gained: a title of 48 px and content of
    // 90 px give 206 + 24 + 20 = 250.
    bodyWidget->setFixedHeight(kBodyHeight + msgboxTitle->height() - kTitleHeight +
                               msgboxContent->height() - kContentHeight);

    bodyLayout->addStretch();

    auto* buttonLayout = new QHBoxLayout();
    buttonLayout->setContentsMargins(0, 0, 15, 0);
    buttonLayout->setSpacing(12);
    // An empty text leaves that button out, and the stretch is added only together with the first
    // button.
    if (!firstButtonText.isEmpty()) {
        buttonLayout->addStretch(2);
        msgboxFirstButton =
            createButton(QStringLiteral("msgboxFirstButton"), firstButtonText, bodyWidget);
        buttonLayout->addWidget(msgboxFirstButton, 0, Qt::AlignRight);
    }
    if (!secondButtonText.isEmpty()) {
        msgboxSecondButton =
            createButton(QStringLiteral("msgboxSecondButton"), secondButtonText, bodyWidget);
        buttonLayout->addWidget(msgboxSecondButton, 0, Qt::AlignRight);
    }
    bodyLayout->addLayout(buttonLayout);

    MirrorMarginsForDirection(*this);
    // Called last because it connects only the buttons that the constructor has already created.
    initConnect();
}

CMsgBox::~CMsgBox() = default;

int CMsgBox::showMsgBox(QWidget* parent, bool showCloseButton, const QString& title,
                        const QString& content, const QString& firstButtonText,
                        const QString& secondButtonText) {
    if (parent == nullptr) {
        // Without a parent, no box is built and nothing is shown.
        return -1;
    }
    // The parent may go while the box runs; the guard then reads null.
    QPointer<CMsgBox> box = new CMsgBox(title, content, firstButtonText, secondButtonText, parent);
    box->setCloseButtonVisible(showCloseButton);
    const int result = box->exec();
    // Not kept as a hidden child of the window: each question builds its own box.
    delete box.data();
    return result;
}

void CMsgBox::setCloseButtonVisible(bool visible) { closeButton->setVisible(visible); }

int CMsgBox::exec() {
    const auto* window = qobject_cast<const IBaseWindow*>(parentWidget());
    // Only a parent that is a launcher window and is unattended skips the dialog; any other parent
    // gets the normal modal loop.
    if (window == nullptr || !window->isUnattended()) {
        return QDialog::exec();
    }
    // The answer is the first button when it exists, else the second, else close: a box with only
    // a second button answers MSGBOX_RESULT_SECOND.
    int answer = MSGBOX_RESULT_CLOSE;
    if (msgboxFirstButton != nullptr) {
        answer = MSGBOX_RESULT_FIRST;
    } else if (msgboxSecondButton != nullptr) {
        answer = MSGBOX_RESULT_SECOND;
    }
    TIMBER_LOG(timber::Info, "message box answered without a user: %s | %s => %d",
               msgboxTitle->text().toUtf8().constData(),
               msgboxContent->text().toUtf8().constData(), answer);
    // Set so that result() reads the same as it would after a real run of the dialog.
    setResult(answer);
    return answer;
}

CMaskedPushButton* CMsgBox::createButton(const QString& objectName, const QString& text,
                                         QWidget* parent) {
    auto* button = new CMaskedPushButton(parent, kButtonHoverOverlay, kButtonPressedOverlay);
    button->setObjectName(objectName);
    button->setText(text);
    button->setMinimumWidth(kButtonMinimumWidth);
    button->setFixedHeight(kButtonHeight);
    // The buttons stretch across the row beyond their 96 px minimum, while their height stays at
    // 40.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void CMsgBox::initConnect() {
    // The close button is connected even when it is hidden, so it closes the box whenever it is
    // shown.
    connect(closeButton, &QPushButton::clicked, this, [this] { done(MSGBOX_RESULT_CLOSE); });
    if (msgboxFirstButton != nullptr) {
        connect(msgboxFirstButton, &QPushButton::clicked, this,
                [this] { done(MSGBOX_RESULT_FIRST); });
    }
    if (msgboxSecondButton != nullptr) {
        connect(msgboxSecondButton, &QPushButton::clicked, this,
                [this] { done(MSGBOX_RESULT_SECOND); });
    }
    // A direct connection runs the receivers of linkActivated at once, inside the label's own
    // signal.
    connect(msgboxContent, &QLabel::linkActivated, this, &CMsgBox::linkActivated,
            Qt::DirectConnection);
}
