/*
 * Renders the tinted SVG into the indicator rectangle, then always lets CEllipsisCheckbox paint
 * over it.
 */
#include "widgets/SvgCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QSvgRenderer>

CSvgCheckBox::CSvgCheckBox(const QString& text, QWidget* parent)
    : CEllipsisCheckbox(text, parent), ISvgBase(QString()) {}

CSvgCheckBox::~CSvgCheckBox() = default;

void CSvgCheckBox::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QByteArray svg = tintedSvg(stateOf(option));
    if (!svg.isEmpty()) {
        QSvgRenderer renderer(svg);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn before the base painting, so the style sheet's indicator lies on top.
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(indicatorSize)));
    }
    CEllipsisCheckbox::paintEvent(event);
}
