// The eliding check box: its text shortened at the right only when it is on
// and the text does not fit beside the indicator.
#include "widgets/EllipsisCheckbox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>

#include "WidgetImage.h"

namespace {

using halvorin_test::RenderWidget;

TEST(EllipsisCheckboxTest, ElidesOnlyWhenOnAndTooWide) {
    const QString text = QStringLiteral("Delete Game Resources");
    const QSize indicator(16, 16);
    CEllipsisCheckbox probe(text, nullptr);
    const int textWidth = QFontMetrics(probe.font()).horizontalAdvance(text);
    const int narrow = indicator.width() + textWidth / 2;
    const int wide = indicator.width() + textWidth + 40;
    const QString elided =
        QFontMetrics(probe.font()).elidedText(text, Qt::ElideRight, narrow - indicator.width());
    ASSERT_NE(elided, text);

    struct Row {
        const char* name;
        bool elide;
        int width;
        QString shown;  // the text a plain check box shows for the same image
    };
    const Row rows[] = {
        {"off, too wide: plain", false, narrow, text},
        {"on, fits: unchanged", true, wide, text},
        {"on, too wide: elided", true, narrow, elided},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CEllipsisCheckbox box(text, nullptr);
        box.elide = row.elide;
        box.indicatorSize = indicator;
        box.setFixedSize(row.width, 20);
        QCheckBox plain(row.shown, nullptr);
        plain.setFixedSize(row.width, 20);
        EXPECT_EQ(RenderWidget(box), RenderWidget(plain));
    }
}

}  // namespace
