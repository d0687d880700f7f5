// The clickable text field: presses on links and on text, and the cursor over
// links.
#include "widgets/ClickableTextEdit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

namespace {

// The centre of the character at `position` of the document, in viewport
// coordinates.
QPoint PointAt(CClickableTextEdit& edit, int position) {
    // Averages the left edges of the cursor rectangles before and after the character to find its
    // horizontal middle; y is the middle of its line. The widget must be shown and laid out first.
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    const QRect before = edit.cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = edit.cursorRect(cursor);
    return QPoint((before.left() + after.left()) / 2, before.center().y());
}

class ClickableTextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read-only, with mouse access to links only, so presses should neither place a caret nor
        // select; the test checks both.
        edit.setReadOnly(true);
        edit.setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        edit.setFixedSize(450, 40);
        // "Read the Terms and the Privacy": two links between plain words.
        edit.setHtml(QStringLiteral(
            "Read the <a href='user'>Terms</a> and the <a href='privacy'>Privacy</a>"));
        edit.show();
        // Positions come from the plain text, where each link is just its word, so indexOf gives
        // document positions.
        plainText = edit.toPlainText();
    }

    // Finds the first occurrence; each word the tests look up appears only once.
    int indexOf(const char* text) const { return plainText.indexOf(QString::fromLatin1(text)); }

    CClickableTextEdit edit{nullptr};
    QString plainText;
};

TEST_F(ClickableTextEditTest, PressOnALinkOrOnTextEmitsOnlyItsSignal) {
    QSignalSpy links(&edit, &CClickableTextEdit::linkClicked);
    QSignalSpy texts(&edit, &CClickableTextEdit::textClicked);
    struct Row {
        const char* name;
        int position;
        QString link;  // empty: a press on text
    };
    // Offsets of 1 or 2 land inside a word, away from its edges; the between-the-links point falls
    // on the "n" of "and".
    const Row rows[] = {
        {"first link", indexOf("Terms") + 1, QStringLiteral("user")},
        {"plain word", indexOf("Read") + 1, QString()},
        {"second link", indexOf("Privacy") + 2, QStringLiteral("privacy")},
        {"between the links", indexOf(" and") + 2, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        links.clear();
        texts.clear();
        const QPoint at = PointAt(edit, row.position);
        const int cursorBefore = edit.textCursor().position();
        QTest::mousePress(edit.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The press neither moves the cursor nor selects.
        EXPECT_EQ(edit.textCursor().position(), cursorBefore);
        EXPECT_FALSE(edit.textCursor().hasSelection());
        QTest::mouseRelease(edit.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (row.link.isEmpty()) {
            EXPECT_EQ(links.count(), 0);
            EXPECT_EQ(texts.count(), 1);
        } else {
            ASSERT_EQ(links.count(), 1);
            // The signal's first argument is the link's href, not the word shown.
            EXPECT_EQ(links.at(0).at(0).toString(), row.link);
            EXPECT_EQ(texts.count(), 0);
        }
    }
}

TEST_F(ClickableTextEditTest, PointerOverALinkShowsTheHand) {
    // Hovering over a link's word shows the hand, and moving back to plain text restores the
    // arrow.
    QTest::mouseMove(edit.viewport(), PointAt(edit, indexOf("Terms") + 1));
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(edit.viewport(), PointAt(edit, indexOf("Read") + 1));
    EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
