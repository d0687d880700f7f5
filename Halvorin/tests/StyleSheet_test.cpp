// The style sheet of the windows and the images of the widget kit, as the
// resource collection carries them.
#include "widgets/StyleSheet.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QSvgRenderer>

#include "WidgetImage.h"

namespace {

// While the resources are registered, the style sheet is expected to be the file's text read as
// Latin-1. Once the UiResources object is destroyed, it is expected to be empty.
TEST(StyleSheetTest, IsTheCollectionsStyleSheetOrEmpty) {
    {
        halvorin_test::UiResources resources;
        ASSERT_TRUE(resources.registered());
        QFile file(QStringLiteral(":/resource/launcher.qss"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString styleSheet = LauncherStyleSheet();
        EXPECT_EQ(styleSheet, QString::fromLatin1(file.readAll()));
        // This is the selector for the object name that the message box gives its central widget.
        EXPECT_TRUE(styleSheet.contains(QStringLiteral("QWidget#msgboxCentralWidget")));
    }
    EXPECT_TRUE(LauncherStyleSheet().isEmpty());
}

// For each image, the test checks its default size as an SVG, then the fill and fill-opacity
// attributes of its path elements, read straight from the XML.
TEST(StyleSheetTest, ImagesHaveTheirSizesAndColours) {
    halvorin_test::UiResources resources;
    ASSERT_TRUE(resources.registered());
    struct Row {
        const char* file;
        QSize size;
        QStringList fills;          // of the paths, in order
        QStringList fillOpacities;  // of the paths, in order; empty: none
    };
    const Row rows[] = {
        {"min.svg", {14, 14}, {"#FFFFFF"}, {"0.7"}},
        {"close.svg", {14, 14}, {"#FFFFFF"}, {"0.7"}},
        {"launch.svg", {20, 20}, {"#FFFFFF"}, {"0.5"}},
        {"checkbox.svg", {16, 16}, {"#FFFFFF"}, {"0.5"}},
        {"check_select.svg", {16, 16}, {"#D1FE1B", "#212429"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = QStringLiteral(":/resource/") + QString::fromLatin1(row.file);
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), row.size);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(&file));
        const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
        QStringList fills;
        QStringList fillOpacities;
        // Collects every path's fill in document order. A fill-opacity is collected only where
        // present, so the empty list for check_select.svg means no path there has one.
        for (int i = 0; i < paths.count(); ++i) {
            const QDomElement element = paths.at(i).toElement();
            fills << element.attribute(QStringLiteral("fill"));
            if (element.hasAttribute(QStringLiteral("fill-opacity"))) {
                fillOpacities << element.attribute(QStringLiteral("fill-opacity"));
            }
        }
        EXPECT_EQ(fills, row.fills);
        EXPECT_EQ(fillOpacities, row.fillOpacities);
    }
}

}  // namespace
