// A read-only text field that reports clicks on its links and on its text.
#pragma once

#include <QTextEdit>

// A QTextEdit whose mouse presses never move a cursor or select text: a press
// on a link emits linkClicked with the link's target, a press anywhere else
// emits textClicked. Over a link the viewport shows the pointing hand, else
// the arrow. GUI thread only; owned by its parent.
class CClickableTextEdit : public QTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY(CClickableTextEdit)

public:
    explicit CClickableTextEdit(QWidget* parent);
    ~CClickableTextEdit() override;

signals:
    void linkClicked(const QString& link);
    void textClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
