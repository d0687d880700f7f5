// The install path field reports losing the focus before its own handling.
#include "widgets/InstallPathEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

namespace {

// For both a tab and a click that move focus to the other field, focusOut must be emitted before
// QLineEdit's editingFinished, so a focusOut listener acts before the field's own handling.
TEST(InstallPathEditTest, FocusOutComesBeforeTheFieldsOwnHandling) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CInstallPathEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    QStringList order;
    QObject::connect(edit, &CInstallPathEdit::focusOut,
                     [&order] { order << QStringLiteral("focusOut"); });
    QObject::connect(edit, &QLineEdit::editingFinished,
                     [&order] { order << QStringLiteral("editingFinished"); });
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes only take effect once the window is active, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Row {
        const char* name;
        Qt::FocusReason reason;
    };
    const Row rows[] = {{"tab", Qt::TabFocusReason}, {"click", Qt::MouseFocusReason}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        // The field's own handling reports an edited text as finished.
        QTest::keyClick(edit, Qt::Key_A);
        // Cleared after the key click, so only the signals from the focus change are compared.
        order.clear();
        other->setFocus(row.reason);
        EXPECT_EQ(order,
                  (QStringList{QStringLiteral("focusOut"), QStringLiteral("editingFinished")}));
    }
}

}  // namespace
