// The message box: where it lies, its button row, its results and its links.
#include "MsgBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "BaseWindow.h"
#include "WidgetImage.h"
#include "filelog/Leaf.h"
#include "timber_test/RecordingTree.h"
#include "widgets/StyleSheet.h"

namespace {

// The four ways a test ends an open box: the close button, either button of the row (each found by
// its object name), or Escape pressed on the box itself.
enum class Answer { CLOSE_BUTTON, FIRST_BUTTON, SECOND_BUTTON, ESCAPE };

// Gives each test a shown parent window at (100, 120), 790 by 460. Box tests expect their geometry
// relative to this window, and their style sheet from the registered UI resources.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body. The box's style sheet is compared with
        // LauncherStyleSheet(), which StyleSheet_test expects to be empty once the resources are
        // gone.
        ASSERT_TRUE(resources.registered());
        // The box is expected 10 px inside this rectangle on every side: x 100 + 10 = 110 and
        // width 790 − 2 × 10 = 770, as LiesOverTheWindowWithoutItsShadowMargins checks.
        window.setGeometry(100, 120, 790, 460);
        window.show();
    }

    // Runs `act` on the box once its own event loop runs. Should the box still
    // be open 10 s later, it is ended with -2, so that a failing test ends.
    void whileShown(const std::function<void(CMsgBox&)>& act) {
        // A zero-delay timer fires only once an event loop runs. Because showMsgBox and exec
        // block, this must be queued before them, and it then runs inside the box's own loop.
        QTimer::singleShot(0, &window, [this, act] {
            // An ASSERT inside this lambda returns from the lambda only, not from the test.
            auto* box = window.findChild<CMsgBox*>();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->isVisible());
            // The guard timer is parented to the box, so it goes away with the box and cannot fire
            // on a later row's box.
            QTimer::singleShot(10000, box, [box] { box->done(-2); });
            act(*box);
        });
    }

    // Clicks a button found by object name. A missing button fails with its name, and the ASSERT
    // leaves only the click lambda.
    static void answer(CMsgBox& box, Answer answer) {
        auto click = [&box](const char* name) {
            auto* button = box.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        };
        switch (answer) {
            case Answer::CLOSE_BUTTON:
                click("closeButton");
                break;
            case Answer::FIRST_BUTTON:
                click("msgboxFirstButton");
                break;
            case Answer::SECOND_BUTTON:
                click("msgboxSecondButton");
                break;
            case Answer::ESCAPE:
                QTest::keyClick(&box, Qt::Key_Escape);
                break;
        }
    }

    // Members are built in declaration order, so the resources exist before the window and outlive
    // it on destruction.
    halvorin_test::UiResources resources;
    QWidget window;
};

TEST_F(MsgBoxTest, ResultsOfTheButtonsAndEscape) {
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Confirm");
    struct Row {
        const char* name;
        bool showCloseButton;
        QString first;
        QString second;
        Answer answer;
        int expected;
    };
    const Row rows[] = {
        {"close button", true, cancel, confirm, Answer::CLOSE_BUTTON, MSGBOX_RESULT_CLOSE},
        {"first button", true, cancel, confirm, Answer::FIRST_BUTTON, MSGBOX_RESULT_FIRST},
        {"second button", false, cancel, confirm, Answer::SECOND_BUTTON, MSGBOX_RESULT_SECOND},
        {"notice, second button", true, QString(), confirm, Answer::SECOND_BUTTON,
         MSGBOX_RESULT_SECOND},
        {"escape", true, cancel, confirm, Answer::ESCAPE, MSGBOX_RESULT_CLOSE},
        {"escape, close button hidden", false, QString(), confirm, Answer::ESCAPE,
         MSGBOX_RESULT_CLOSE},
        {"escape, no buttons at all", false, QString(), QString(), Answer::ESCAPE,
         MSGBOX_RESULT_CLOSE},
    };
    // Each row opens its own box through showMsgBox. The row varies the close button, the two
    // button texts and the answer, and checks the returned code.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool closeButtonShown = false;
        // The close button's visibility is read inside the box's loop, because after showMsgBox
        // returns the box no longer exists.
        whileShown([&](CMsgBox& box) {
            closeButtonShown =
                box.findChild<QPushButton*>(QStringLiteral("closeButton"))->isVisible();
            answer(box, row.answer);
        });
        // Blocks until the queued act answers. For example, the row "escape, no buttons at all"
        // presses Escape on a box with no buttons and still expects MSGBOX_RESULT_CLOSE.
        EXPECT_EQ(CMsgBox::showMsgBox(&window, row.showCloseButton, QStringLiteral("Notification"),
                                      QStringLiteral("Quit installation?"), row.first, row.second),
                  row.expected);
        // Escape gives MSGBOX_RESULT_CLOSE even when the close button is hidden, so hiding the
        // button does not remove that answer.
        EXPECT_EQ(closeButtonShown, row.showCloseButton);
        // Each question has a box of its own, gone when it is answered.
        EXPECT_EQ(window.findChild<CMsgBox*>(), nullptr);
    }
}

// Over an unattended window nobody could answer: the box takes its first
// answer at once, shows nothing and logs the question.
TEST_F(MsgBoxTest, UnattendedWindowsBoxTakesItsFirstAnswerAtOnce) {
    // A minimal IBaseWindow that is never shown. Marked unattended, it makes showMsgBox answer
    // without waiting.
    struct HiddenWindow : IBaseWindow {
        void initUI() override {}
        void onCloseButtonClicked() override {}
    } hidden;
    hidden.setUnattended(true);
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Confirm");
    struct Row {
        const char* name;
        QString first;
        QString second;
        int expected;
    };
    const Row rows[] = {
        {"two buttons", cancel, confirm, MSGBOX_RESULT_FIRST},
        {"a notice", QString(), confirm, MSGBOX_RESULT_SECOND},
        {"no buttons", QString(), QString(), MSGBOX_RESULT_CLOSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh recording log, so the has() check sees only this row's message.
        const auto log = timber_test::RecordingTree::plantAlone();
        bool shown = false;
        // Should the box wait after all, the test ends it.
        QTimer::singleShot(0, &hidden, [&] {
            if (auto* box = hidden.findChild<CMsgBox*>()) {
                shown = true;
                box->done(-2);
            }
        });
        // The expected answer is the first button when it has text, else the second, else close.
        // For example, "a notice" has an empty first text, so it gives MSGBOX_RESULT_SECOND.
        EXPECT_EQ(CMsgBox::showMsgBox(&hidden, true, QStringLiteral("Notification"),
                                      QStringLiteral("Installation failed."), row.first,
                                      row.second),
                  row.expected);
        EXPECT_FALSE(shown);
        // The log line is title, " | ", content, " => ", then the numeric result.
        EXPECT_TRUE(log->has(timber::Info, "message box answered without a user: Notification | "
                                           "Installation failed. => " +
                                               std::to_string(row.expected)));
        // Lets the zero-delay timer fire now, while this row's `shown` still exists, since the
        // lambda captures it by reference.
        QCoreApplication::processEvents();
    }
    // Removes the recording trees from the process-wide forest after the last row, so later tests
    // log normally.
    timber::Forest::instance().uprootAll();
}

// With no parent the call returns -1 at once. No timer is queued, because nothing could find a box
// to answer.
TEST_F(MsgBoxTest, WithoutAParentNothingIsShown) {
    EXPECT_EQ(CMsgBox::showMsgBox(nullptr, true, QStringLiteral("Notification"),
                                  QStringLiteral("Quit installation?"), QStringLiteral("Cancel"),
                                  QStringLiteral("Confirm")),
              -1);
}

// Builds the box directly and only shows it, without exec, so its layout can be read without
// answering it.
TEST_F(MsgBoxTest, LiesOverTheWindowWithoutItsShadowMargins) {
    CMsgBox box(QStringLiteral("Notification"), QStringLiteral("Quit installation?"),
                QStringLiteral("Cancel"), QStringLiteral("Confirm"), &window);
    box.show();
    EXPECT_EQ(box.geometry(), QRect(110, 130, 770, 440));
    EXPECT_TRUE(box.isModal());
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.styleSheet(), LauncherStyleSheet());
    auto* central = box.findChild<QWidget*>(QStringLiteral("msgboxCentralWidget"));
    auto* body = box.findChild<QWidget*>(QStringLiteral("msgboxBodyWidget"));
    ASSERT_NE(central, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(central->geometry(), QRect(0, 0, 770, 440));
    // The body in the middle of the dimmed area.
    EXPECT_EQ(body->size(), QSize(400, 206));
    // The 400 × 206 body is centred in the 770 × 440 central widget.
    EXPECT_EQ(body->geometry().center(), central->rect().center());
    auto* title = box.findChild<QLabel*>(QStringLiteral("msgboxTitle"));
    auto* content = box.findChild<QLabel*>(QStringLiteral("msgboxContent"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Notification"));
    EXPECT_EQ(title->height(), 24);
    EXPECT_EQ(content->text(), QStringLiteral("Quit installation?"));
    EXPECT_EQ(content->height(), 70);
    EXPECT_TRUE(content->wordWrap());
}

// Runs once with only the second button and once with both, because the row's layout must hold in
// either case.
TEST_F(MsgBoxTest, ButtonsSitAtTheRightEndOfTheirRow) {
    struct Row {
        const char* name;
        QString first;
    };
    const Row rows[] = {{"second only", QString()}, {"both", QStringLiteral("Cancel")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMsgBox box(QStringLiteral("Notification"), QStringLiteral("Quit installation?"), row.first,
                    QStringLiteral("Confirm"), &window);
        box.show();
        auto* body = box.findChild<QWidget*>(QStringLiteral("msgboxBodyWidget"));
        auto* first = box.findChild<QPushButton*>(QStringLiteral("msgboxFirstButton"));
        auto* second = box.findChild<QPushButton*>(QStringLiteral("msgboxSecondButton"));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(second, nullptr);
        // The body's right margin (7) and the row's (15).
        EXPECT_EQ(second->geometry().right(), body->width() - 1 - 7 - 15);
        EXPECT_EQ(second->height(), 40);
        EXPECT_GE(second->width(), 96);
        if (row.first.isEmpty()) {
            EXPECT_EQ(first, nullptr);
            continue;
        }
        ASSERT_NE(first, nullptr);
        // Next to the second, the row's spacing apart; the room is left of them.
        EXPECT_EQ(first->geometry().right() + 1 + 12, second->geometry().left());
        // 22 is the margins 7 + 15 again. The first button starting beyond them plus one spacing
        // shows that the spare width lies to its left.
        EXPECT_GT(first->geometry().left(), 22 + 12);
    }
}

TEST_F(MsgBoxTest, ALinkInTheContentIsReportedAndTheBoxStaysOpen) {
    CMsgBox box(QStringLiteral("Notification"),
                QStringLiteral("<a href='user'>Terms of Service</a> and the rest"), QString(),
                QStringLiteral("Accept && Continue"), &window);
    // The spy is attached before exec, so it catches the signal emitted inside the box's loop.
    QSignalSpy links(&box, &CMsgBox::linkActivated);
    bool openAfterTheLink = false;
    whileShown([&](CMsgBox& shown) {
        auto* content = shown.findChild<QLabel*>(QStringLiteral("msgboxContent"));
        ASSERT_NE(content, nullptr);
        // The click is at x 10 on the label's middle line, where the anchor text begins.
        QTest::mouseClick(content, Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, content->height() / 2));
        // Read right after the link click. If the box were visible now, the link did not end its
        // loop.
        openAfterTheLink = shown.isVisible();
        answer(shown, Answer::CLOSE_BUTTON);
    });
    EXPECT_EQ(box.exec(), MSGBOX_RESULT_CLOSE);
    ASSERT_EQ(links.count(), 1);
    // The href "user" is reported exactly as written in the content.
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("user"));
    EXPECT_TRUE(openAfterTheLink);
}

}  // namespace
