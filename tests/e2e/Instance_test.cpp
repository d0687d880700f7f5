// One installer window at a time: the window of a running instance, found by
// its class and title, comes to the front when a second instance starts, and
// the second instance returns to its script with -1. The named mutex goes
// with the process that holds it, also when that process is killed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginRun.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"
#include "standin/qtwindows.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

using ::testing::ElementsAre;
using namespace e2e;

constexpr UINT kActivateInstance = WM_USER + 100;

// A window of this test process that stands for a running instance's window:
// it keeps the number of every message that reaches its nativeEvent.
class InstanceWindow : public QWidget {
public:
    std::vector<UINT> messages;

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override {
        if (eventType == "windows_generic_MSG") {
            messages.push_back(static_cast<const MSG*>(message)->message);
        }
        return QWidget::nativeEvent(eventType, message, result);
    }
};

void RunQtEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

std::wstring Wide(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

// The running window of the product, null when there is none.
HWND FindProductWindow() { return FindWindowW(L"Qt5152QWindowIcon", Wide(ProductName()).c_str()); }

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::SetMachineSettingForTesting("ui_language", "0x0409");
        ASSERT_FALSE(ProductName().empty());
        // The install window looks up the user's country as it starts.
        ::setenv("HALVORIN_SERVICE_TABLES", country_.tablesFile().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("HALVORIN_SERVICE_TABLES"); }

    std::unique_ptr<PluginRun> start(const std::vector<std::string>& defines = {}) {
        return startWith(PluginRun::Options{"show_window.nsi", defines});
    }
    std::unique_ptr<PluginRun> startWith(const PluginRun::Options& options) {
        auto run = std::make_unique<PluginRun>(dir_ / ("run" + std::to_string(runs_++)), options);
        EXPECT_TRUE(run->process().started());
        return run;
    }

    halvorin_test::TempDir dir_{"instance-test"};
    CountryServer country_{dir_.path()};
    int runs_ = 0;
};

TEST_F(InstanceTest, SecondInstanceActivatesTheRunningWindowAndReturnsMinusOne) {
    // This process plays the running instance: it holds the mutex and shows
    // the product's window.
    const std::wstring mutexName = Wide("installWindow_" + ProductName());
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
    ASSERT_NE(mutex, nullptr);
    InstanceWindow window;
    window.setWindowTitle(QString::fromStdString(ProductName()));
    window.show();
    ASSERT_NE(standin::WindowHandleOfWidget(&window), nullptr);

    const auto second = start();
    ASSERT_TRUE(second->finish(std::chrono::seconds(90), RunQtEvents));
    EXPECT_EQ(second->exitCode(), 0) << second->errors();
    EXPECT_THAT(second->details(), ElementsAre("init 0", "exit event", "show -1"));
    EXPECT_THAT(PluginEvents(second->transcript()),
                ElementsAre("call Halvorin::NsInit", "register-callback Halvorin = 0",
                            "plugin-pushed \"0\"", "return Halvorin::NsInit",
                            "call Halvorin::NsRegisterEvent", "plugin-pushed \"0\"",
                            "return Halvorin::NsRegisterEvent", "call Halvorin::NsShowInstallWnd",
                            "callback begin OnExit thread=main", "callback end OnExit",
                            "plugin-pushed \"-1\"", "return Halvorin::NsShowInstallWnd", "exit 0"));

    ASSERT_TRUE(halvorin_test::WaitFor([&] {
        RunQtEvents();
        return !window.messages.empty();
    }));
    EXPECT_THAT(window.messages, ElementsAre(kActivateInstance));
    EXPECT_EQ(country_.requests(), 0);  // no window of its own
    CloseHandle(mutex);
}

TEST_F(InstanceTest, MutexIsFreeOnceTheInstanceIsKilled) {
    const auto first = start();
    ASSERT_TRUE(halvorin_test::WaitFor([] { return FindProductWindow() != nullptr; },
                                       std::chrono::seconds(60)))
        << first->errors();

    // The uninstall window has its own mutex; the install window's does not
    // stop it.
    const auto uninstall = start({"KIND=Uninstall"});
    const auto second = start();
    ASSERT_TRUE(second->finish());
    EXPECT_THAT(second->details(), ElementsAre("init 0", "exit event", "show -1"));
    EXPECT_FALSE(uninstall->process().hasEnded());

    first->process().kill();
    ASSERT_TRUE(first->finish());
    const std::wstring mutexName = Wide("installWindow_" + ProductName());
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(mutex);
}

TEST_F(InstanceTest, ClosingTheWindowStopsAndEndsTheProcess) {
    // The install window's main page asks before it quits; the driver
    // confirms.
    PluginRun::Options options{"quit_window.nsi", {"OUT=" + (dir_ / "driver").string()}};
    options.plugins = kDrivenPlugins;
    const auto run = startWith(options);
    HWND window = nullptr;
    ASSERT_TRUE(halvorin_test::WaitFor(
        [&] {
            window = FindProductWindow();
            return window != nullptr;
        },
        std::chrono::seconds(60)))
        << run->errors();

    // Alt+F4, as the window manager sends it.
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0));
    ASSERT_TRUE(run->finish());
    EXPECT_EQ(run->exitCode(), 0) << run->errors();
    EXPECT_THAT(run->details(), ElementsAre("init 0", "exit event"));
    EXPECT_THAT(halvorin_test::ReadFile(dir_ / "driver" / "driver.log"),
                ::testing::HasSubstr("box Notification | Quit installation?\nanswer "
                                     "msgboxSecondButton\nclick msgboxSecondButton\n"));
    EXPECT_THAT(run->log(), ::testing::HasSubstr("End of log."));
    EXPECT_EQ(run->transcript().back(), "callback end OnExit");
    EXPECT_EQ(country_.requests(), 1);
}

}  // namespace
