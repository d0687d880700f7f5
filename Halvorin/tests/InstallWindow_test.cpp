// The install window in process: its main page per mode, the agreement, the
// checks before an install, the close rules of each page, the window events,
// the package's progress messages, and a whole online install.
#include "InstallWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CloseWays.h"
#include "InstallService.h"
#include "InstallTestSupport.h"
#include "KeptService.h"
#include "MsgBox.h"
#include "PackageServer.h"
#include "WidgetImage.h"
#include "datamgr/GameEnvConfigMgr.h"
#include "datamgr/GidMgr.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "pulib/ThreadPool.h"
#include "standin/machine.h"
#include "standin/qtwindows.h"
#include "standin/windows.h"
#include "widgets/ClickableTextEdit.h"

namespace {

using namespace install_test;
using halvorin_app_test::CloseWay;
using halvorin_app_test::ForgetTheQuit;
using halvorin_app_test::UserCloseWays;
using ::testing::HasSubstr;

// How a message box is answered: its buttons, Escape, or a window manager's
// close of the box.
enum class Button { CLOSE, FIRST, SECOND, ESCAPE, CLOSE_EVENT };

// What a message box showed before it was answered.
struct Shown {
    // Set only by the timer in answerNextBox once it has found a visible box; tests assert it
    // right after the action that should raise the box.
    bool shown = false;
    QString title;
    QString content;
};

// Each test gets its own temporary folder. SetUp requires the UI resources to be registered and
// keeps the run options from ConfigureRun, so a test can set fields such as type, hwnd or
// downloadHosts before it calls makeWindow.
class InstallWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources_.registered());
        options_ = ConfigureRun(0, dir_ / "root");
    }

    // A window whose install folder is <temp>/games/<app name>.
    std::unique_ptr<CInstallWindow> makeWindow() {
        // The service goes to KeepForTheProcess first, so it stays reachable after the returned
        // window is destroyed at the end of the test.
        auto window = std::make_unique<CInstallWindow>();
        KeepForTheProcess(window->service);
        // The path is chosen before show(), so the window shows <temp>/games/<app name> instead of
        // the default path. The rows of MainPageFollowsTheMode that need the default or an
        // installed path build their window without this helper.
        window->service->selectInstallPath(QString::fromStdString((dir_ / "games").string()),
                                           false);
        window->show();
        return window;
    }

    // findChild searches recursively by object name and returns null when there is none; callers
    // dereference the result directly, so every name they pass must exist in the form.
    template <class T>
    static T* child(QWidget& parent, const char* name) {
        return parent.findChild<T*>(QString::fromLatin1(name));
    }
    static int page(CInstallWindow& window) {
        return child<QStackedWidget>(window, "stackedWidget")->currentIndex();
    }
    // Each page of the stacked widget has its own label named progressLabel, so the search starts
    // at one page; the tests read page 1 for the download text and page 2 for the install text.
    static QLabel* progressLabel(CInstallWindow& window, int pageIndex) {
        return child<QStackedWidget>(window, "stackedWidget")
            ->widget(pageIndex)
            ->findChild<QLabel*>(QStringLiteral("progressLabel"));
    }

    // Answers the next message box over `window` with `button` once it runs,
    // after `inspect` has seen it; `shown` keeps what it showed.
    void answerNextBox(QWidget& window, Button button, Shown& shown,
                       const std::function<void(CMsgBox&)>& inspect = {}) {
        // The click that raises a box returns only after the box is answered, since the tests
        // check shown.shown right after it. The answer must therefore come from a timer that fires
        // inside the box's own event loop. Parenting the timer to the window removes it if no box
        // ever appears.
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, timer, [=, &window, &shown] {
            auto* box = window.findChild<CMsgBox*>();
            // Polled every 10 ms: until the box exists and is visible, the tick does nothing and
            // waits for the next one.
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            // Stopped and scheduled for deletion at the first visible box, so a later box over the
            // same window is left for another answerNextBox; deleteLater is used because the timer
            // is still inside its own slot.
            timer->deleteLater();
            timer->stop();
            // Title and content are read before the answer, since the button press or the close
            // event ends the box.
            shown.shown = true;
            shown.title = child<QLabel>(*box, "msgboxTitle")->text();
            shown.content = child<QLabel>(*box, "msgboxContent")->text();
            if (inspect) {
                inspect(*box);
            }
            switch (button) {
                case Button::CLOSE:
                    child<QPushButton>(*box, "closeButton")->click();
                    break;
                case Button::FIRST:
                    child<QPushButton>(*box, "msgboxFirstButton")->click();
                    break;
                case Button::SECOND:
                    child<QPushButton>(*box, "msgboxSecondButton")->click();
                    break;
                case Button::ESCAPE:
                    QTest::keyClick(box, Qt::Key_Escape);
                    break;
                case Button::CLOSE_EVENT:
                    // Synchronous delivery makes the window manager's close reach the box before
                    // the tick returns, as Escape and click() are handled at once.
                    QWindowSystemInterface::handleCloseEvent<
                        QWindowSystemInterface::SynchronousDelivery>(box->windowHandle());
                    break;
            }
        });
        timer->start(10);
    }

    // dir_ is declared first, so it exists before options_ is set up under it and is removed after
    // the other members.
    halvorin_test::TempDir dir_{"install-window-test"};
    halvorin_test::UiResources resources_;
    std::shared_ptr<tagOptions> options_;
};

TEST(InstallWindowSpeedTest, SpeedTextTakesTheLargestUnitExceeded) {
    struct Row {
        double speed;
        const char* text;
    };
    // Traced: 1024 is not above 1024, so it stays "1024.00BYTE/S", while 1025/1024 rounds to 1.00
    // and gives "1.00KB/S". 1536/1024 = 1.5 gives "1.50KB/S", and 1048577 and 1073741825 are one
    // byte above the MB and GB thresholds. Zero and negative speeds both print "0KB/S" with no
    // decimals.
    const Row rows[] = {
        {-5, "0KB/S"},           {0, "0KB/S"},          {512, "512.00BYTE/S"},
        {1024, "1024.00BYTE/S"}, {1025, "1.00KB/S"},    {1536, "1.50KB/S"},
        {1048577, "1.00MB/S"},   {1572864, "1.50MB/S"}, {1073741825.0, "1.00GB/S"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        EXPECT_EQ(CInstallWindow::formatSpeed(row.speed), QString::fromLatin1(row.text));
    }
}

TEST_F(InstallWindowTest, MainPageFollowsTheMode) {
    struct Row {
        const char* name;
        bool installed;
        DWORD versionCode;
        bool locationShown;
        const char* button;
    };
    // The two installed rows differ only in VersionCode, which alone decides between the upgrade
    // and the recover button. In both, the location row is hidden and the path is the registered
    // InstallLocation, while a fresh install shows the location and DefaultInstallPath().
    const Row rows[] = {
        {"fresh install", false, 0, true, "INSTALL_INSTALL"},
        {"update", true, 1001, false, "INSTALL_UPGRADE"},
        {"reinstall", true, 1002, false, "INSTALL_RECOVER"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        halvorin_test::FreshMachineFolder();
        const QString installed = QString::fromStdString((dir_ / row.name).string());
        if (row.installed) {
            ASSERT_TRUE(QDir().mkpath(installed));
            SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"InstallLocation",
                      installed.toStdWString());
            SetDword(HKEY_LOCAL_MACHINE, kInstallKey, L"VersionCode", row.versionCode);
        }
        // Built directly, not by makeWindow, so no path is selected and the window shows the path
        // it found by itself.
        CInstallWindow window;
        KeepForTheProcess(window.service);
        window.show();
        EXPECT_EQ(window.windowTitle(), kAppName);
        EXPECT_EQ(page(window), CInstallWindow::MAIN_PAGE);
        EXPECT_EQ(window.size(), QSize(790, 460));
        EXPECT_EQ(child<QWidget>(window, "positionWidget")->isVisible(), row.locationShown);
        EXPECT_EQ(child<QPushButton>(window, "installButton")->text(),
                  QString::fromLatin1(row.button));
        EXPECT_EQ(window.isUpdateLauncher(), row.installed);
        const QString path = row.installed ? installed : DefaultInstallPath();
        // The getter and the edit must both give the path with native separators.
        EXPECT_EQ(window.getInstallPath(), QDir::toNativeSeparators(path));
        EXPECT_EQ(child<QLineEdit>(window, "installEdit")->text(), QDir::toNativeSeparators(path));
        EXPECT_FALSE(child<QCheckBox>(window, "agreementCheckBox")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(window, "autorunCheckBox")->isChecked());
    }
}

// The Qt warnings that a test provoked.
std::vector<std::string> gWarnings;

TEST_F(InstallWindowTest, LocationSeparatorsAreWhiteAtHalfOpacity) {
    gWarnings.clear();
    // qInstallMessageHandler takes a plain function pointer, so the captureless lambda records
    // into the global gWarnings. The previous handler is restored before the checks, so later
    // tests log as before.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) {
                gWarnings.push_back(text.toStdString());
            }
        });
    const auto window = makeWindow();
    QWidget* location = child<QWidget>(*window, "positionWidget");
    int separators = 0;
    // Separators are recognised only by their size of 1×14 pixels. The pixel at x 0, y 7 is in the
    // middle of one and must render white at alpha 128, and exactly two separators are expected.
    for (QLabel* label : location->findChildren<QLabel*>()) {
        if (label->size() != QSize(1, 14)) {
            continue;
        }
        ++separators;
        EXPECT_TRUE(halvorin_test::PixelNear(halvorin_test::RenderWidget(*label), 0, 7,
                                             QColor(255, 255, 255, 128)));
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(separators, 2);
    EXPECT_THAT(gWarnings, ::testing::IsEmpty());
}

TEST_F(InstallWindowTest, AgreementBoxOpensThePagesAndAcceptingGoesOn) {
    const auto window = makeWindow();
    Shown shown;
    // SECOND is the accepting button here. The inspect callback runs while the box is open, so the
    // link clicks happen before the box is answered.
    answerNextBox(*window, Button::SECOND, shown, [](CMsgBox& box) {
        // Its links open the agreement pages and leave it open.
        emit child<QLabel>(box, "msgboxContent")->linkActivated(QStringLiteral("user"));
        emit child<QLabel>(box, "msgboxContent")->linkActivated(QStringLiteral("privacy"));
    });
    child<QPushButton>(*window, "installButton")->click();
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.title, QStringLiteral("INSTALL_MSGBOX_HINT"));
    EXPECT_THAT(shown.content.toStdString(), HasSubstr("HAS_READ_AND_AGREE<a href='user'"));
    const std::string journal = standin::ReadJournalForTesting("shell");
    EXPECT_THAT(journal, HasSubstr("https://www.example.com/terms"));
    EXPECT_THAT(journal, HasSubstr("https://www.example.com/privacy"));

    // Accepted: checked, the folder made and the install started at once.
    EXPECT_TRUE(child<QCheckBox>(*window, "agreementCheckBox")->isChecked());
    // The folder already exists when the click returns, while the move to the install page needs
    // more turns of the event loop, hence RunEventsUntil. The close button must be disabled once
    // the install page shows.
    EXPECT_TRUE(QDir(window->service->installPath()).exists());
    ASSERT_TRUE(RunEventsUntil([&] { return page(*window) == CInstallWindow::INSTALL_PAGE; }));
    EXPECT_FALSE(child<QPushButton>(*window, "closeButton")->isEnabled());
}

TEST_F(InstallWindowTest, AgreementBoxClosedLeavesTheMainPage) {
    const auto window = makeWindow();
    Shown shown;
    // The box's own close button is not an acceptance, so the agreement must stay unchecked.
    answerNextBox(*window, Button::CLOSE, shown);
    child<QPushButton>(*window, "installButton")->click();
    ASSERT_TRUE(shown.shown);
    // Delivers the events the window posted to itself, so a posted change of page would be seen
    // before the page is checked.
    QCoreApplication::sendPostedEvents(window.get(), 0);
    EXPECT_FALSE(child<QCheckBox>(*window, "agreementCheckBox")->isChecked());
    EXPECT_EQ(page(*window), CInstallWindow::MAIN_PAGE);
}

TEST_F(InstallWindowTest, SentenceTogglesTheAgreementAndShowsItsHover) {
    const auto window = makeWindow();
    auto* sentence = child<CClickableTextEdit>(*window, "clickableTextEdit");
    auto* box = child<QCheckBox>(*window, "agreementCheckBox");
    // Each click of the sentence flips the check box, so two clicks return it to unchecked.
    emit sentence->textClicked();
    EXPECT_TRUE(box->isChecked());
    emit sentence->textClicked();
    EXPECT_FALSE(box->isChecked());

    // Enter and Leave on the sentence set and clear WA_UnderMouse on the check box, so the box
    // shows its hover state while the pointer is over the text.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(sentence, &enter);
    EXPECT_TRUE(box->testAttribute(Qt::WA_UnderMouse));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(sentence, &leave);
    EXPECT_FALSE(box->testAttribute(Qt::WA_UnderMouse));
}

TEST_F(InstallWindowTest, FailedCheckShowsItsNoticeAndStays) {
    struct Row {
        const char* name;
        std::function<void(const QString& path)> prepare;
        const char* notice;
    };
    const Row rows[] = {
        {"not enough space",
         [](const QString&) { standin::SetMachineSettingForTesting("free_space", "314572800"); },
         "DISK_SPACE_NOT_ENOUGH"},
        {"a launcher in the folder",
         [](const QString& path) {
             ASSERT_TRUE(QDir().mkpath(path));
             ASSERT_TRUE(halvorin_test::WriteFile(
                 std::filesystem::path(path.toStdString()) / "Launcher.exe", "x"));
         },
         "INSTALLED_CHKDIR_TIP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        halvorin_test::FreshMachineFolder();
        const auto window = makeWindow();
        row.prepare(window->service->installPath());
        // Checked beforehand, so no agreement box is raised and the next box over the window is
        // the failed check's notice.
        child<QCheckBox>(*window, "agreementCheckBox")->setChecked(true);
        Shown shown;
        answerNextBox(*window, Button::SECOND, shown);
        child<QPushButton>(*window, "installButton")->click();
        ASSERT_TRUE(shown.shown);
        EXPECT_EQ(shown.content, QString::fromLatin1(row.notice));
        // Flushes posted events so that a posted change of page would be seen; the window must
        // still be on the main page.
        QCoreApplication::sendPostedEvents(window.get(), 0);
        EXPECT_EQ(page(*window), CInstallWindow::MAIN_PAGE);
    }
}

TEST_F(InstallWindowTest, CloseRulesFollowThePage) {
    struct Row {
        const char* name;
        int page;
        Button answer;  // to the quit question of the main page
        bool closes;
    };
    // Traced: on the main page the quit question appears and only SECOND closes, while FIRST and
    // Escape keep the window. On the install page no question appears and the window stays. The
    // download and finish pages close without asking.
    const Row rows[] = {
        {"main page, kept", CInstallWindow::MAIN_PAGE, Button::FIRST, false},
        {"main page, escape", CInstallWindow::MAIN_PAGE, Button::ESCAPE, false},
        {"install page", CInstallWindow::INSTALL_PAGE, Button::SECOND, false},
        {"download page", CInstallWindow::DOWNLOAD_PAGE, Button::SECOND, true},
        {"finish page", CInstallWindow::FINISH_PAGE, Button::SECOND, true},
        {"main page, confirmed", CInstallWindow::MAIN_PAGE, Button::SECOND, true},
    };
    // UserCloseWays gives the user's ways of closing. A CExitEvent, posted and delivered by its
    // own type, is added as one more way, and every way must follow the same rules.
    std::vector<CloseWay> ways = UserCloseWays();
    ways.push_back({"exit event", [](QWidget& w) {
                        QCoreApplication::postEvent(&w, new CExitEvent());
                        QCoreApplication::sendPostedEvents(&w, CExitEvent::kType);
                    }});
    for (const CloseWay& way : ways) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ", " + row.name);
            const auto window = makeWindow();
            // The page is set directly, without running the steps that normally lead to it.
            child<QStackedWidget>(*window, "stackedWidget")->setCurrentIndex(row.page);
            Shown shown;
            if (row.page == CInstallWindow::MAIN_PAGE) {
                answerNextBox(*window, row.answer, shown);
            }
            way.close(*window);
            EXPECT_EQ(shown.shown, row.page == CInstallWindow::MAIN_PAGE);
            if (shown.shown) {
                EXPECT_EQ(shown.content, QStringLiteral("INSTALL_MSGBOX_QUIT"));
            }
            EXPECT_EQ(window->isVisible(), !row.closes);
            ForgetTheQuit();
        }
    }
    // Every close stopped the application.
    EXPECT_FALSE(CLauncherApp::instance().threadPool());
}

TEST_F(InstallWindowTest, ProgressEventsUpdateTheBars) {
    const auto window = makeWindow();
    auto* downloadBar = child<QProgressBar>(*window, "downloadProgressBar");
    auto* installBar = child<QProgressBar>(*window, "installProgressBar");
    // Each helper posts one event and flushes the window's posted events at once, so the bars can
    // be read right after the call.
    const auto download = [&](int percent, double speed) {
        auto* event = new CUpdateDownloadProgressEvent();
        event->percent = percent;
        event->speed = speed;
        QCoreApplication::postEvent(window.get(), event);
        QCoreApplication::sendPostedEvents(window.get(), 0);
    };
    const auto install = [&](int value) {
        auto* event = new CUpdateInstallProgressEvent();
        event->value = value;
        QCoreApplication::postEvent(window.get(), event);
        QCoreApplication::sendPostedEvents(window.get(), 0);
    };

    // A transfer that starts again reports less: the percentage shown stays,
    // the speed is the latest.
    download(50, 2048.0);
    // Traced: 50 then 30 leaves the bar and the label at 50%, with 1536 bytes/s formatted as
    // 1.50KB/S. Then 51 moves the bar, and a speed of 0 prints 0KB/S.
    download(30, 1536.0);
    EXPECT_EQ(downloadBar->value(), 50);
    EXPECT_EQ(progressLabel(*window, 1)->text(), QStringLiteral("DOWNLOADING 50% (1.50KB/S)"));
    download(51, 0.0);
    EXPECT_EQ(downloadBar->value(), 51);
    EXPECT_EQ(progressLabel(*window, 1)->text(), QStringLiteral("DOWNLOADING 51% (0KB/S)"));

    // The install bar keeps the same rule: 40 after 60 leaves both the bar and the label at 60.
    install(60);
    install(40);  // not above the bar: nothing
    EXPECT_EQ(installBar->value(), 60);
    EXPECT_EQ(progressLabel(*window, 2)->text(), QStringLiteral("INSTALL_INSTALLING 60%"));

    // An event of another class under these types is dropped.
    QCoreApplication::postEvent(window.get(), new QEvent(CUpdateDownloadProgressEvent::kType));
    QCoreApplication::postEvent(window.get(), new QEvent(CUpdateInstallProgressEvent::kType));
    QCoreApplication::postEvent(window.get(), new QEvent(CShowMsgBoxEvent::kType));
    QCoreApplication::sendPostedEvents(window.get(), 0);
    // The bars still hold 51 and 60 from the last real events.
    EXPECT_EQ(downloadBar->value(), 51);
    EXPECT_EQ(installBar->value(), 60);
}

TEST_F(InstallWindowTest, FailureBoxesRetryOrGoBack) {
    struct Row {
        const char* name;
        QString first;
        bool retryIsInstall;
        Button answer;
        int expectedPage;
    };
    // Traced: REINSTALL's FIRST goes back to the main page, and SECOND (RETRY) resumes at the
    // download or the install page. Escape or a close of the box gives up and returns to the main
    // page. A box with an empty first text is a notice, and the window stays on the finish page.
    const Row rows[] = {
        {"download failed, reinstall", QStringLiteral("REINSTALL"), false, Button::FIRST,
         CInstallWindow::MAIN_PAGE},
        {"download failed, retry", QStringLiteral("REINSTALL"), false, Button::SECOND,
         CInstallWindow::DOWNLOAD_PAGE},
        {"download failed, escape gives up", QStringLiteral("REINSTALL"), false, Button::ESCAPE,
         CInstallWindow::MAIN_PAGE},
        {"install failed, retry", QStringLiteral("EXIT_INSTALL"), true, Button::SECOND,
         CInstallWindow::INSTALL_PAGE},
        {"install failed, escape gives up", QStringLiteral("EXIT_INSTALL"), true, Button::ESCAPE,
         CInstallWindow::MAIN_PAGE},
        {"install failed, the box closed", QStringLiteral("EXIT_INSTALL"), true,
         Button::CLOSE_EVENT, CInstallWindow::MAIN_PAGE},
        {"a notice", QString(), false, Button::SECOND, CInstallWindow::FINISH_PAGE},
    };
    // The retries would queue work on the application's pool: there is none.
    CLauncherApp::instance().stop();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The run type matches the failure being retried: 0 for the install rows and 2 for the
        // download rows.
        options_->type = row.retryIsInstall ? 0 : 2;
        const auto window = makeWindow();
        // Starts on the finish page, so any change of page made by the answer is visible.
        child<QStackedWidget>(*window, "stackedWidget")
            ->setCurrentIndex(CInstallWindow::FINISH_PAGE);
        Shown shown;
        answerNextBox(*window, row.answer, shown);
        // The constructor takes the title, the content, the first and second button texts, then
        // two flags; the last one marks an install retry, as the rows pair it with EXIT_INSTALL.
        QCoreApplication::postEvent(
            window.get(),
            new CShowMsgBoxEvent(QStringLiteral("INSTALL_MSGBOX_HINT"), QStringLiteral("TIPS"),
                                 row.first, QStringLiteral("RETRY"), false, row.retryIsInstall));
        QCoreApplication::sendPostedEvents(window.get(), 0);
        ASSERT_TRUE(shown.shown);
        EXPECT_EQ(shown.content, QStringLiteral("TIPS"));
        // A second flush is needed because the answer may post the move to the main page, which
        // only arrives now.
        QCoreApplication::sendPostedEvents(window.get(), 0);  // a posted main page
        EXPECT_EQ(page(*window), row.expectedPage);
        // Each row's service is cleaned up before the next row builds a new window.
        window->service->cleanup();
    }
}

TEST_F(InstallWindowTest, PackageProgressIsCappedAndForwarded) {
    standin::CallerWindow caller;
    ASSERT_NE(caller.hwnd(), nullptr);
    // The caller's window handle goes into the options as a 32-bit int, and makeWindow comes
    // after, so the window has the handle when the progress arrives.
    options_->hwnd = static_cast<int32_t>(reinterpret_cast<intptr_t>(caller.hwnd()));
    const auto window = makeWindow();
    HWND hwnd = standin::WindowHandleOfWidget(window.get());
    // send delivers WM_COPYDATA tagged COPYDATA_PROGRESS with a four-byte value and waits up to
    // 5000 ms. A zero return from SendMessageTimeoutW means the message was not handled in time.
    const auto send = [&](int32_t value) {
        COPYDATASTRUCT data{};
        data.dwData = COPYDATA_PROGRESS;
        data.cbData = sizeof(value);
        data.lpData = &value;
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                      SMTO_BLOCK, 5000, &result),
                  0);
    };
    std::atomic<int>& progress = window->service->progress();
    // Traced: 30 is taken, 20 is lower and ignored, 150 is capped at 99 and -4 is ignored, so
    // package messages alone never reach 100.
    send(30);
    EXPECT_EQ(progress, 30);
    send(20);
    EXPECT_EQ(progress, 30);
    send(150);
    EXPECT_EQ(progress, 99);
    send(-4);
    EXPECT_EQ(progress, 99);

    // The script's values: 0..100, only upwards.
    window->setProgressValue(101);
    window->setProgressValue(-1);
    window->setProgressValue(50);
    EXPECT_EQ(progress, 99);
    window->setProgressValue(100);
    EXPECT_EQ(progress, 100);

    // Each rise went on to the caller's window.
    ASSERT_TRUE(caller.waitForMessagesForTesting(3, std::chrono::seconds(10)));
    const auto messages = caller.messagesForTesting();
    ASSERT_EQ(messages.size(), 3u);
    const int32_t expected[] = {30, 99, 100};
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, static_cast<uint32_t>(WM_COPYDATA));
        EXPECT_EQ(messages[i].copyDataTag, COPYDATA_PROGRESS);
        ASSERT_EQ(messages[i].copyData.size(), 4u);
        int32_t value = 0;
        // memcpy reads the value from the byte buffer without assuming int alignment.
        std::memcpy(&value, messages[i].copyData.data(), sizeof(value));
        EXPECT_EQ(value, expected[i]);
    }
}

TEST_F(InstallWindowTest, OnlineInstallEndsWithTheLauncherStarted) {
    // The fake package server serves HALVORIN_FAKE_PACKAGE. Its origin is the only download host
    // and the base of the policy URL, and the run is of the downloader type with gid g1.
    halvorin_fakes::PackageServer::Options serverOptions;
    serverOptions.package = HALVORIN_FAKE_PACKAGE;
    halvorin_fakes::PackageServer server(serverOptions);
    ASSERT_FALSE(server.origin().empty());
    options_->type = static_cast<int32_t>(OptionsType::Downloader);
    options_->downloadHosts = {server.origin()};
    options_->policyUrl =
        QString::fromStdString(server.origin() + "/p/zerud/platform/launcher/dynamic/cindrath_pc/");
    options_->gid = QStringLiteral("g1");
    // Both managers are given the version 1001, and the install folder must end up holding gid.dat
    // and 1001_conf.dat.
    ASSERT_TRUE(
        PULIB::CSingleSingleton<CGidMgr>::getInstance().setConfig(L"", L"1001", L"g1", 1002));
    ASSERT_TRUE(PULIB::CSingleSingleton<CGameEnvConfigMgr>::getInstance().setConfig(
        L"env1", L"1001", L"cindrath_pc", L""));

    const auto window = makeWindow();
    const std::filesystem::path install = window->service->installPath().toStdString();
    child<QCheckBox>(*window, "agreementCheckBox")->setChecked(true);
    // With the agreement already checked, the click starts the install at once, with no box.
    child<QPushButton>(*window, "installButton")->click();

    // Download, install, finish; the finish task closes the window once the
    // launcher has ended.
    int lastPage = CInstallWindow::MAIN_PAGE;
    std::vector<int> pages;
    // Records each change of page until the window hides itself. The order must be download,
    // install, finish, and the last page ends when the window closes.
    ASSERT_TRUE(RunEventsUntil([&] {
        if (page(*window) != lastPage) {
            lastPage = page(*window);
            pages.push_back(lastPage);
        }
        return !window->isVisible();
    }));
    EXPECT_THAT(pages,
                ::testing::ElementsAre(CInstallWindow::DOWNLOAD_PAGE, CInstallWindow::INSTALL_PAGE,
                                       CInstallWindow::FINISH_PAGE));
    // The fake launcher writes launcher-runs.log, and its line must show it ran with the install
    // folder as its working directory.
    EXPECT_THAT(halvorin_test::ReadFile(install / "launcher-runs.log"),
                HasSubstr("started cwd=" + install.string()));
    EXPECT_TRUE(std::filesystem::exists(install / "gid.dat"));
    EXPECT_TRUE(std::filesystem::exists(install / "1001_conf.dat"));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kChannelKey, L"gid"), L"g1");
    // The package went with the window.
    EXPECT_FALSE(std::filesystem::exists(install / "Cindrath Launcher Setup.exe"));
    // The autorun box stayed unchecked. The flag starts true, so only GetString on the Run key can
    // make the check pass.
    bool autorun = true;
    GetString(HKEY_CURRENT_USER, kRunKey, L"TQR_cindrath_pc", &autorun);
    EXPECT_FALSE(autorun);
}

}  // namespace
