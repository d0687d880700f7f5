// The SVG button: its image re-tinted per state, and its plain painting when
// the state has no entry or the file is unusable.
#include "widgets/SvgButton.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include "WidgetImage.h"
#include "halvorin_test/TempDir.h"

namespace {

using halvorin_test::ApplyState;
using halvorin_test::PixelNear;
using halvorin_test::RenderWidget;
using halvorin_test::WidgetState;

// Left half: white with a fill-opacity of 0.3; right half: opaque white with
// no fill-opacity attribute.
constexpr char kTwoHalves[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 14 14\">"
    "<path d=\"M0 0h7v14H0z\" fill=\"#FFFFFF\" fill-opacity=\"0.3\"/>"
    "<path d=\"M7 0h7v14H7z\" fill=\"#FFFFFF\"/>"
    "</svg>";

// Writes a two-halves icon and a truncated SVG to a temporary folder. Each row then renders a 14 ×
// 14 button in one state and samples one pixel in each half.
TEST(SvgButtonTest, RetintsItsImagePerStateAndFallsBackToThePlainButton) {
    halvorin_test::TempDir dir;
    const std::filesystem::path svg = dir / "icon.svg";
    ASSERT_TRUE(halvorin_test::WriteFile(svg, kTwoHalves));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "broken.svg", "<svg><path"));
    const QString svgPath = QString::fromStdString(svg.string());
    // The plain button shows the same file through the style sheet.
    const QString styleSheet =
        QStringLiteral("QPushButton { image: url(%1); background: transparent; border: none; }")
            .arg(svgPath);

    // Alpha 77 is 0.3 × 255 rounded, and 178 is about 0.7 × 255.
    const QColor white30(255, 255, 255, 77);
    const QColor white70(255, 255, 255, 178);
    const QColor white(255, 255, 255, 255);
    const QColor red(255, 0, 0, 255);
    // The windows' close button: hover 1.0, pressed 1.0, disabled 0.7.
    const QMap<int, double> closeOpacities{
        {ISvgBase::HOVER, 1.0}, {ISvgBase::PRESSED, 1.0}, {ISvgBase::DISABLED, 0.7}};
    struct Row {
        const char* name;
        QString path;
        QMap<int, QColor> colors;
        QMap<int, double> opacities;
        WidgetState state;
        QColor left;
        QColor right;
    };
    // In the "hover colour" row, red replaces the fill but the left path's 0.3 opacity stays,
    // which gives (255, 0, 0, 77). A missing or malformed file keeps the plain look even when
    // hovered.
    const Row rows[] = {
        {"normal: no entry, plain",
         svgPath,
         {},
         closeOpacities,
         WidgetState::NORMAL,
         white30,
         white},
        {"hover: opaque", svgPath, {}, closeOpacities, WidgetState::HOVER, white, white},
        {"pressed: opaque", svgPath, {}, closeOpacities, WidgetState::PRESSED, white, white},
        {"disabled: 0.7, the path without the attribute unchanged",
         svgPath,
         {},
         closeOpacities,
         WidgetState::DISABLED,
         white70,
         white},
        {"hover colour",
         svgPath,
         {{ISvgBase::HOVER, Qt::red}},
         {},
         WidgetState::HOVER,
         QColor(255, 0, 0, 77),
         red},
        {"missing file: plain",
         svgPath + QStringLiteral(".missing"),
         {},
         closeOpacities,
         WidgetState::HOVER,
         white30,
         white},
        {"malformed file: plain",
         QString::fromStdString((dir / "broken.svg").string()),
         {},
         closeOpacities,
         WidgetState::HOVER,
         white30,
         white},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSvgButton button(row.path, nullptr);
        button.setStyleSheet(styleSheet);
        button.setFixedSize(14, 14);
        // The maps are assigned after construction and before the state is applied and the button
        // is rendered.
        button.fillColors = row.colors;
        button.fillOpacities = row.opacities;
        ApplyState(button, row.state);
        const QImage image = RenderWidget(button);
        // x 3 lies in the left half (x < 7) and x 10 in the right half, both at mid-height.
        EXPECT_TRUE(PixelNear(image, 3, 7, row.left));
        EXPECT_TRUE(PixelNear(image, 10, 7, row.right));
    }
}

}  // namespace
