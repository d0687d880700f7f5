/*
 * Paints the check box with its text elided to the width left over after the indicator, or paints
 * a plain QCheckBox when elide is off.
 */
#include "widgets/EllipsisCheckbox.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

CEllipsisCheckbox::CEllipsisCheckbox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {}

CEllipsisCheckbox::~CEllipsisCheckbox() = default;

void CEllipsisCheckbox::paintEvent(QPaintEvent* event) {
    if (!elide) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics(font());
    // For example, a 200 px wide box with a 24 px indicator gives a room of 176, so a 190 px text
    // is cut at the right with an ellipsis.
    const int room = width() - indicatorSize.width();
    if (metrics.horizontalAdvance(option.text) > room) {
        option.text = metrics.elidedText(option.text, Qt::ElideRight, room);
    }
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_CheckBox, option);
}
