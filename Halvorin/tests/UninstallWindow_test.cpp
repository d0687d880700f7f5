// The uninstall window in process: its confirm page, the run through the
// uninstalling page to the finished page, what closes it on which page, the
// running launcher's notice and the progress events.
#include "UninstallWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "CloseWays.h"
#include "KeptService.h"
#include "MsgBox.h"
#include "UninstallLayout.h"
#include "UninstallService.h"
#include "WidgetImage.h"
#include "WindowEvents.h"
#include "halvorin_test/ChildProcess.h"
#include "standin/qtwindows.h"

namespace {

using namespace uninstall_test;

class UninstallWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the registered collection the windows have no style sheet or images, so the test
        // stops here instead of checking an unstyled window.
        ASSERT_TRUE(resources.registered());
        // Set before every test so that a test switching it (to "uat" below) does not carry that
        // into the next one; with "prod" no environment tag shows in the title bar.
        CLauncherInitMgr::getInstance().env = "prod";
    }

    // A missing child records a failure carrying its name, and the null pointer is still returned
    // to the caller.
    template <class T>
    static T* child(const CUninstallWindow& window, const char* name) {
        auto* widget = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Sends the message straight to the window's native handle, as the system does for a title-bar
    // command, and returns what the window procedure answered; SMTO_BLOCK with the 5000 ms limit
    // turns a hung window into a failed check, since SendMessageTimeoutW returns 0 on failure or
    // timeout.
    static LRESULT send(CUninstallWindow& window, UINT message, WPARAM wParam) {
        DWORD_PTR result = 0;
        EXPECT_NE(SendMessageTimeoutW(standin::WindowHandleOfWidget(&window), message, wParam, 0,
                                      SMTO_BLOCK, 5000, &result),
                  0);
        return static_cast<LRESULT>(result);
    }

    halvorin_test::UiResources resources;
    halvorin_test::TempDir dir{"uninstall-window"};
};

// The default run: user data goes, the game stays, and the close button is disabled from the click
// until the finished page.
TEST_F(UninstallWindowTest, UninstallsWithTheDefaultChoicesAndClosesOnlyWhenDone) {
    const Layout layout(dir / "layout");
    CUninstallWindow window;
    KeepForTheProcess(window.serviceForTesting());
    window.show();
    EXPECT_EQ(window.getInstallPath(), Q(layout.install));
    EXPECT_EQ(window.currentPage(), CUninstallWindow::CONFIRM_PAGE);
    auto* closeButton = child<QPushButton>(window, "closeButton");
    EXPECT_TRUE(closeButton->isEnabled());
    // The defaults shown here are the ones the service receives below.
    EXPECT_FALSE(child<QCheckBox>(window, "deleteGameCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "deleteUserDataCheckBox")->isChecked());
    EXPECT_EQ(window.findChild<QSvgWidget*>(QStringLiteral("logoTag")), nullptr);

    // The click switches to the uninstalling page at 0% and disables closing at once, before any
    // event loop runs.
    QTest::mouseClick(child<QPushButton>(window, "uninstallButton"), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), CUninstallWindow::UNINSTALLING_PAGE);
    EXPECT_FALSE(closeButton->isEnabled());
    CUninstallService* service = window.serviceForTesting();
    EXPECT_TRUE(service->deleteUserData);
    EXPECT_FALSE(service->deleteGame);
    EXPECT_EQ(child<QLabel>(window, "progressLabel")->text(),
              QStringLiteral("UNINSTALL_ING_TITLE 0%"));

    // Alt+F4 while the uninstall runs: ignored, and reported handled.
    EXPECT_EQ(send(window, WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentPage(), CUninstallWindow::UNINSTALLING_PAGE);

    // Pumps events until the finished page shows; false if it never does.
    ASSERT_TRUE(
        RunEventsUntil([&] { return window.currentPage() == CUninstallWindow::FINISHED_PAGE; }));
    EXPECT_TRUE(closeButton->isEnabled());
    // With the defaults the launcher is removed, the game outside the install folder is kept and
    // the root's log folder is removed.
    EXPECT_FALSE(fs::exists(layout.install / "Launcher.exe"));
    EXPECT_TRUE(fs::exists(layout.outsideGame / "game.exe"));
    EXPECT_FALSE(fs::exists(layout.root / "log"));

    // Now Alt+F4 closes it: the timer goes and the application stops.
    ASSERT_TRUE(CLauncherApp::instance().threadPool());
    EXPECT_EQ(send(window, WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(service->timer, nullptr);
    EXPECT_FALSE(CLauncherApp::instance().threadPool());
}

// Every user close way against every page: only the uninstalling page refuses the close, and no
// close changes the page.
TEST_F(UninstallWindowTest, CloseRulesFollowThePage) {
    const Layout layout(dir / "layout");
    struct Row {
        const char* name;
        CUninstallWindow::Page page;
        bool closes;
    };
    const Row rows[] = {
        {"confirm page", CUninstallWindow::CONFIRM_PAGE, true},
        {"uninstalling page", CUninstallWindow::UNINSTALLING_PAGE, false},
        {"finished page", CUninstallWindow::FINISHED_PAGE, true},
    };
    for (const halvorin_app_test::CloseWay& way : halvorin_app_test::UserCloseWays()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ", " + row.name);
            CUninstallWindow window;
            KeepForTheProcess(window.serviceForTesting());
            window.show();
            auto* pages = child<QStackedWidget>(window, "stackedWidget");
            // Setting the index directly shows the page without starting the uninstall that the
            // button would start, so nothing is deleted by this test.
            pages->setCurrentIndex(row.page);
            // The close button is left as the real flow leaves it on that page: disabled only
            // while uninstalling.
            child<QPushButton>(window, "closeButton")
                ->setEnabled(row.page != CUninstallWindow::UNINSTALLING_PAGE);
            way.close(window);
            EXPECT_EQ(window.isVisible(), !row.closes);
            EXPECT_EQ(window.currentPage(), row.page);
            halvorin_app_test::ForgetTheQuit();
        }
    }
    // No combination started the work, so the launcher is still installed.
    EXPECT_TRUE(fs::exists(layout.install / "Launcher.exe"));
}

// Both check boxes flipped: the service gets the opposite choices and the files follow them.
TEST_F(UninstallWindowTest, ChangedChoicesReachTheService) {
    const Layout layout(dir / "layout");
    // Any environment other than "prod" makes the title bar show its tag.
    CLauncherInitMgr::getInstance().env = "uat";
    CUninstallWindow window;
    KeepForTheProcess(window.serviceForTesting());
    window.show();
    // Outside production the title bar shows the environment tag.
    EXPECT_NE(window.findChild<QSvgWidget*>(QStringLiteral("logoTag")), nullptr);
    QTest::mouseClick(child<QCheckBox>(window, "deleteGameCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(window, "deleteUserDataCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "uninstallButton"), Qt::LeftButton);
    CUninstallService* service = window.serviceForTesting();
    EXPECT_FALSE(service->deleteUserData);
    EXPECT_TRUE(service->deleteGame);
    ASSERT_TRUE(
        RunEventsUntil([&] { return window.currentPage() == CUninstallWindow::FINISHED_PAGE; }));
    // The game folder outside the install is deleted, while the kept user data leaves the log file
    // in place.
    EXPECT_FALSE(fs::exists(layout.outsideGame));
    EXPECT_TRUE(fs::exists(layout.root / "log" / "nsis_log.txt"));
}

TEST_F(UninstallWindowTest, RunningLauncherBlocksTheUninstallWithANotice) {
    const Layout layout(dir / "layout");
    // The launcher of the installed version runs: a program named TQR.exe in
    // the folder that "LauncherVersion" names.
    ASSERT_TRUE(SetInstallValue(L"LauncherVersion", "1.0"));
    const fs::path launcher = layout.install / "1.0" / "TQR.exe";
    fs::copy_file("/bin/sleep", launcher, fs::copy_options::overwrite_existing);
    fs::permissions(launcher, fs::perms::owner_all);
    halvorin_test::ChildProcess::Options program;
    program.arguments = {launcher.string(), "600"};
    halvorin_test::ChildProcess running(program);
    ASSERT_TRUE(running.started());

    CUninstallWindow window;
    KeepForTheProcess(window.serviceForTesting());
    window.show();
    // Waiting until the service sees the launcher makes the notice certain when the button is
    // clicked.
    ASSERT_TRUE(RunEventsUntil([&] { return window.serviceForTesting()->isLauncherRunning(); }));
    QString notice;
    bool hasFirstButton = true;
    // The zero-delay timer runs inside the event loop that the notice box enters during the click
    // below: it reads the box, then clicks its second button to dismiss it, which lets the click
    // return.
    QTimer::singleShot(0, &window, [&] {
        auto* box = window.findChild<CMsgBox*>();
        ASSERT_NE(box, nullptr);
        notice = box->findChild<QLabel*>(QStringLiteral("msgboxContent"))->text();
        // The pointer converts to false when the box has no first button, that is a one-button
        // notice.
        hasFirstButton = box->findChild<QPushButton*>(QStringLiteral("msgboxFirstButton"));
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("msgboxSecondButton")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(window, "uninstallButton"), Qt::LeftButton);
    EXPECT_EQ(notice, QStringLiteral("UNINSTALL_LAUNCHER_PROGRESS_RUNNING"));
    EXPECT_FALSE(hasFirstButton);
    // Blocked: still on the confirm page, no timer started and nothing removed.
    EXPECT_EQ(window.currentPage(), CUninstallWindow::CONFIRM_PAGE);
    EXPECT_EQ(window.serviceForTesting()->timer, nullptr);
    EXPECT_TRUE(fs::exists(layout.install / "Launcher.exe"));
    // Ends the sleeping copy so it does not outlive the test.
    running.kill();
}

TEST_F(UninstallWindowTest, CancelClosesTheConfirmPage) {
    const Layout layout(dir / "layout");
    CUninstallWindow window;
    KeepForTheProcess(window.serviceForTesting());
    window.show();
    QTest::mouseClick(child<QPushButton>(window, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(CLauncherApp::instance().threadPool());
    EXPECT_TRUE(fs::exists(layout.install / "Launcher.exe"));
}

// The bar only rises, and an event is used only when its class is the progress class, not merely
// its type number.
TEST_F(UninstallWindowTest, ProgressRisesOnlyAndTheScriptsValueIsKept) {
    const Layout layout(dir / "layout");
    CUninstallWindow window;
    KeepForTheProcess(window.serviceForTesting());
    auto* bar = child<QProgressBar>(window, "progressBar");
    auto* label = child<QLabel>(window, "progressLabel");
    struct Row {
        const char* name;
        QEvent* event;
        int bar;
    };
    // Each event is allocated here and handed to postEvent, which takes ownership of it.
    auto progress = [](int value) {
        auto* event = new CUpdateUninstallProgressEvent();
        event->value = value;
        return event;
    };
    // Traced: 30 sets the bar; 20 leaves 30; a plain QEvent with the progress type leaves 30; 45
    // sets 45.
    const Row rows[] = {
        {"30", progress(30), 30},
        {"20 is not above it", progress(20), 30},
        {"an event of another class", new QEvent(CUpdateUninstallProgressEvent::kType), 30},
        {"45", progress(45), 45},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QCoreApplication::postEvent(&window, row.event);
        // Delivers the posted event now, so the checks below see its effect.
        QCoreApplication::sendPostedEvents(&window);
        EXPECT_EQ(bar->value(), row.bar);
        // The label is the untranslated key followed by the bar's percent, for example
        // "UNINSTALL_ING_TITLE 30%".
        EXPECT_EQ(label->text(), QStringLiteral("UNINSTALL_ING_TITLE %1%").arg(row.bar));
    }

    // The script's values: greater ones are kept, with no range check.
    CUninstallService* service = window.serviceForTesting();
    // 50 then 40 keeps 50; then 150 is kept as it stands, above 100.
    window.setProgressValue(50);
    window.setProgressValue(40);
    EXPECT_EQ(service->progress, 50);
    window.setProgressValue(150);
    EXPECT_EQ(service->progress, 150);

    // The finish event alone switches to the finished page.
    QCoreApplication::postEvent(&window, new CShowUninstallFinishPageEvent());
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.currentPage(), CUninstallWindow::FINISHED_PAGE);
}

}  // namespace
