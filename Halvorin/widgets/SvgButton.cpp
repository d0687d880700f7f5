/*
 * Paints the tinted SVG over the whole button, or the plain QPushButton when tintedSvg gives
 * nothing.
 */
#include "widgets/SvgButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QSvgRenderer>

CSvgButton::CSvgButton(const QString& path, QWidget* parent)
    : QPushButton(parent), ISvgBase(path) {}

CSvgButton::~CSvgButton() = default;

void CSvgButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QByteArray svg = tintedSvg(stateOf(option));
    if (svg.isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    QSvgRenderer renderer(svg);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaled to the full widget rectangle. In this branch the style draws nothing, so neither the
    // text nor the frame appears.
    renderer.render(&painter, QRectF(rect()));
}
