#include "widgets/TextFit.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLayout>
#include <QMargins>
#include <QPushButton>
#include <QRawFont>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QVector>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The smallest font a button falls to, in pixels, and the step down.
constexpr qreal kSmallestButtonFont = 9;
constexpr qreal kButtonFontStep = 0.5;

void Mirror(QWidget& widget) {
    const QMargins margins = widget.contentsMargins();
    widget.setContentsMargins(margins.right(), margins.top(), margins.left(), margins.bottom());
}

void Mirror(QLayout& layout) {
    const QMargins margins = layout.contentsMargins();
    layout.setContentsMargins(margins.right(), margins.top(), margins.left(), margins.bottom());
}

// The width of the button's label area.
int TextRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

}  // namespace

TextLine MeasureTextLine(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        return {};
    }
    line.setPosition(QPointF(0, 0));
    // A glyph run's own rectangle is its line box; the ink is the glyphs'
    // outlines where the shaping put them (marks above and below included).
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            ink |= run.rawFont().boundingRect(glyphs[i]).translated(positions[i]);
        }
    }
    return {QSizeF(line.naturalTextWidth(), line.height()), ink.top(), ink.bottom()};
}

int HeightForTexts(QWidget& widget, int height, const QStringList& texts) {
    widget.ensurePolished();
    qreal needed = height;
    for (const QString& text : texts) {
        // Centred in a room of height h, the line box starts at (h - L) / 2,
        // and the ink must lie in 0..h: h >= L - 2 * top, h >= 2 * bottom - L.
        const TextLine line = MeasureTextLine(widget.font(), text);
        needed = std::max({needed, line.box.height() - 2 * line.inkTop - 2 * kInkBleed,
                           2 * line.inkBottom - line.box.height() - 2 * kInkBleed});
    }
    return static_cast<int>(std::ceil(needed));
}

void LayOutNow(QWidget& root) {
    if (root.layout() != nullptr) {
        root.layout()->activate();
    }
    // Parents come before their children.
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->layout() != nullptr) {
            widget->layout()->activate();
        }
    }
}

void FitButtonFont(QPushButton& button) {
    button.ensurePolished();
    const int room = TextRoom(button);
    qreal pixels = QFontInfo(button.font()).pixelSize();
    while (pixels > kSmallestButtonFont &&
           MeasureTextLine(button.font(), button.text()).box.width() > room) {
        pixels -= kButtonFontStep;
        // The style sheet's font beats setFont: the button's own sheet does.
        button.setStyleSheet(QStringLiteral("font-size: %1px;").arg(pixels));
        button.ensurePolished();
    }
}

void MirrorMarginsForDirection(QWidget& root) {
    if (root.layoutDirection() != Qt::RightToLeft) {
        return;
    }
    Mirror(root);
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        Mirror(*widget);
    }
    // The layouts of root and of the widgets below it, and those nested in them.
    for (QLayout* layout : root.findChildren<QLayout*>()) {
        Mirror(*layout);
    }
}
