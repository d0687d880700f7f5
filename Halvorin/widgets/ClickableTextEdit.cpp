/*
 * Turns each mouse press into linkClicked (the anchor under the pointer) or textClicked, and
 * accepts it without passing it to QTextEdit, so no cursor moves and no text is selected. Mouse
 * moves only set the cursor shape before QTextEdit handles them.
 */
#include "widgets/ClickableTextEdit.h"

#include <QMouseEvent>

CClickableTextEdit::CClickableTextEdit(QWidget* parent) : QTextEdit(parent) {}

CClickableTextEdit::~CClickableTextEdit() = default;

void CClickableTextEdit::mousePressEvent(QMouseEvent* event) {
    const QString anchor = anchorAt(event->pos());
    if (!anchor.isEmpty()) {
        emit linkClicked(anchor);
    } else {
        emit textClicked();
    }
    event->accept();
}

void CClickableTextEdit::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(anchorAt(event->pos()).isEmpty() ? Qt::ArrowCursor
                                                           : Qt::PointingHandCursor);
    QTextEdit::mouseMoveEvent(event);
}
