// The installer's one dialog: a question or notice over the open window.
#pragma once

#include <QDialog>
#include <QString>

class CMaskedPushButton;
class CSvgButton;
class QLabel;

// The results of CMsgBox::exec.
constexpr int MSGBOX_RESULT_CLOSE = 0;   // the close button or Escape
constexpr int MSGBOX_RESULT_FIRST = 1;   // the first button
constexpr int MSGBOX_RESULT_SECOND = 2;  // the second button

// A modal, frameless overlay that lies exactly over the visible area of its
// parent window (the window less its 10-pixel shadow margins), dimming it,
// with a small dark body: a close button, the title, the content (plain or
// rich text; a click on one of its links emits linkActivated and leaves the
// box open) and up to two buttons at the right end of a row; a button whose
// text is empty is not built. Escape closes the box like the close button,
// also when that button is hidden. While the box runs its own event loop the
// window takes no input but goes on handling posted events. A box over an
// unattended window does not wait: see exec().
//
// GUI thread only. The parent must be the window the box lies over; it owns
// the box.
class CMsgBox : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(CMsgBox)

public:
    CMsgBox(const QString& title, const QString& content, const QString& firstButtonText,
            const QString& secondButtonText, QWidget* parent);
    ~CMsgBox() override;

    // Builds a box over `parent` with the texts, shows or hides its close
    // button, runs it modally and returns its result (MSGBOX_RESULT_*); the
    // box is gone when this returns. -1, and nothing shown, without a parent.
    static int showMsgBox(QWidget* parent, bool showCloseButton, const QString& title,
                          const QString& content, const QString& firstButtonText,
                          const QString& secondButtonText);

    // The close button is visible unless this hides it.
    void setCloseButtonVisible(bool visible);

    // Runs the box modally and returns its result. Over an unattended window
    // (IBaseWindow::isUnattended: nobody is at the screen) the box is not
    // shown and takes its first answer at once, as a silent installer takes
    // a box's default: the first button, else the only one, else the close;
    // the question and the answer are logged.
    int exec() override;

signals:
    // A link of the content was clicked; `link` is its target.
    void linkActivated(const QString& link);

private:
    // Builds one of the two buttons with its text.
    CMaskedPushButton* createButton(const QString& objectName, const QString& text,
                                    QWidget* parent);
    // The buttons end the box with their results; the content's links reach
    // linkActivated.
    void initConnect();

    CMaskedPushButton* msgboxFirstButton = nullptr;   // null without a first text
    CMaskedPushButton* msgboxSecondButton = nullptr;  // null without a second text
    CSvgButton* closeButton = nullptr;
    QLabel* msgboxTitle = nullptr;
    QLabel* msgboxContent = nullptr;
};
