/*
 * Lets the style paint the button first, then fills an overlay clipped to a rounded rectangle.
 */
#include "widgets/MaskedPushButton.h"

#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

CMaskedPushButton::CMaskedPushButton(QWidget* parent, const QColor& hoverColor,
                                     const QColor& pressedColor)
    : QPushButton(parent), hoverColor(hoverColor), pressedColor(pressedColor) {
    // Without this, entering and leaving would send no hover events or repaints, so underMouse
    // changes would not show.
    setAttribute(Qt::WA_Hover);
}

CMaskedPushButton::~CMaskedPushButton() = default;

void CMaskedPushButton::paintEvent(QPaintEvent* event) {
    QStylePainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(shape);
    // Pressed wins over hover. Corners outside the clip keep the style's painting.
    if (isDown()) {
        painter.fillRect(rect(), pressedColor);
    } else if (underMouse()) {
        painter.fillRect(rect(), hoverColor);
    }
}
