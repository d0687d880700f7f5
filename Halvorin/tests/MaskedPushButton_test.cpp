// The masked push button: its hover and pressed overlays, inside its rounded
// shape only.
#include "widgets/MaskedPushButton.h"

#include <gtest/gtest.h>

#include "WidgetImage.h"

namespace {

using halvorin_test::ApplyState;
using halvorin_test::PixelNear;
using halvorin_test::RenderWidget;
using halvorin_test::WidgetState;

// `over` at its alpha over the opaque `base`.
QColor Blend(const QColor& base, const QColor& over) {
    const double a = over.alphaF();
    return QColor(qRound(base.red() * (1 - a) + over.red() * a),
                  qRound(base.green() * (1 - a) + over.green() * a),
                  qRound(base.blue() * (1 - a) + over.blue() * a));
}

TEST(MaskedPushButtonTest, HoverLightensAndPressDarkensInsideTheRoundedShape) {
    const QColor accent(0xD1, 0xFE, 0x1B);
    const QColor hover(255, 255, 255, 38);
    const QColor pressed(0, 0, 0, 25);
    struct Row {
        const char* name;
        WidgetState state;
        QColor middle;
    };
    const Row rows[] = {
        {"normal", WidgetState::NORMAL, accent},
        {"hover", WidgetState::HOVER, Blend(accent, hover)},
        {"pressed", WidgetState::PRESSED, Blend(accent, pressed)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMaskedPushButton button(nullptr, hover, pressed);
        // The install button's look: the accent, corners rounded at half its height.
        button.setStyleSheet(QStringLiteral(
            "QPushButton { border: none; border-radius: 24px; background: #D1FE1B; }"));
        button.setFixedSize(140, 48);
        ApplyState(button, row.state);
        const QImage image = RenderWidget(button);
        EXPECT_TRUE(PixelNear(image, 70, 24, row.middle));
        // Outside the radius nothing is painted, overlay or not.
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(138, 46).alpha(), 0);
    }
}

}  // namespace
