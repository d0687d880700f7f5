// A check box that can elide its text to the room it has.
#pragma once

#include <QCheckBox>
#include <QSize>

// A QCheckBox that, with `elide` on, shortens its text at the right ("Delete
// Game Reso...") when it is wider than the widget minus `indicatorSize`; with
// `elide` off (the default) it paints as a plain QCheckBox. The window that
// builds it sets the fields directly. GUI thread only; owned by its parent.
class CEllipsisCheckbox : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY(CEllipsisCheckbox)

public:
    CEllipsisCheckbox(const QString& text, QWidget* parent);
    ~CEllipsisCheckbox() override;

    bool elide = false;
    QSize indicatorSize{0, 0};

protected:
    void paintEvent(QPaintEvent* event) override;
};
