// The SVG check box: the re-tinted image under the style sheet's indicator.
#include "widgets/SvgCheckBox.h"

#include <gtest/gtest.h>

#include <QString>

#include "WidgetImage.h"
#include "halvorin_test/TempDir.h"

namespace {

using halvorin_test::ApplyState;
using halvorin_test::PixelNear;
using halvorin_test::RenderWidget;
using halvorin_test::WidgetState;

// The frame paints the whole 16x16 indicator white at 0.3 opacity, yet the hover and pressed rows
// expect opaque white at the corner. So the widget's fill opacity for the state (set to 1.0 below)
// decides the drawn alpha, not the file's own.
constexpr char kFrame[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
    "<path d=\"M0 0h16v16H0z\" fill=\"#FFFFFF\" fill-opacity=\"0.3\"/></svg>";
// An SVG with no content is the unchecked style-sheet image, so an unchecked box shows only what
// the widget itself draws from `path`.
constexpr char kEmpty[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"/>";
// A red mark in the middle of the indicator.
constexpr char kMark[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
    "<path d=\"M4 4h8v8H4z\" fill=\"#FF0000\"/></svg>";

// Each row renders a 60x16 box and samples two pixels. (1,1) is inside the indicator but outside
// the mark's 4..12 square. (8,8) is inside the mark.
TEST(SvgCheckBoxTest, DrawsTheRetintedImageUnderTheIndicator) {
    halvorin_test::TempDir dir;
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "frame.svg", kFrame));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "empty.svg", kEmpty));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "mark.svg", kMark));
    auto pathOf = [&dir](const char* name) {
        return QString::fromStdString((dir / name).string());
    };
    // The indicator images of the style sheet: nothing unchecked, the mark checked.
    const QString styleSheet = QStringLiteral(
                                   "QCheckBox::indicator { image: url(%1); width: 16px; height: "
                                   "16px; margin: 0px; }"
                                   "QCheckBox::indicator:checked { image: url(%2); }")
                                   .arg(pathOf("empty.svg"), pathOf("mark.svg"));

    // Where nothing is drawn, the sample must be fully transparent.
    const QColor none(0, 0, 0, 0);
    const QColor white(255, 255, 255, 255);
    const QColor red(255, 0, 0, 255);
    struct Row {
        const char* name;
        QString path;
        WidgetState state;
        bool checked;
        QColor corner;  // the re-tinted image only
        QColor middle;  // under the checked mark
    };
    // The normal row sets no fill opacity for NORMAL and expects nothing at either pixel, so a
    // state without an entry in fillOpacities draws no image. An unreadable path draws nothing
    // either, even in hover.
    const Row rows[] = {
        {"normal: no entry, the style sheet's indicator only", pathOf("frame.svg"),
         WidgetState::NORMAL, false, none, none},
        {"hover", pathOf("frame.svg"), WidgetState::HOVER, false, white, white},
        {"pressed", pathOf("frame.svg"), WidgetState::PRESSED, false, white, white},
        {"hover, checked: the mark over the image", pathOf("frame.svg"), WidgetState::HOVER, true,
         white, red},
        {"missing file", pathOf("missing.svg"), WidgetState::HOVER, false, none, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSvgCheckBox box(QStringLiteral("    "), nullptr);
        box.setStyleSheet(styleSheet);
        box.setFixedSize(60, 16);
        // This matches the style sheet's 16px indicator with no margin, so the indicator and the
        // image share the box's top-left 16x16 square.
        box.indicatorSize = QSize(16, 16);
        box.path = row.path;
        box.fillOpacities[ISvgBase::HOVER] = 1.0;
        box.fillOpacities[ISvgBase::PRESSED] = 1.0;
        // The checked state is set before the hover or press state is applied, so the sheet's
        // checked image is chosen when the state is rendered.
        box.setChecked(row.checked);
        ApplyState(box, row.state);
        const QImage image = RenderWidget(box);
        EXPECT_TRUE(PixelNear(image, 1, 1, row.corner));
        EXPECT_TRUE(PixelNear(image, 8, 8, row.middle));
    }
}

}  // namespace
