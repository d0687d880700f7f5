// The application object in process: its worker pool and the stop, texts
// before any translator exists, and the start-up without a resource
// collection.
#include "LauncherApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <future>
#include <memory>

#include "nsis/pluginapi.h"
#include "pulib/ThreadPool.h"

namespace {

CLauncherApp& app() { return CLauncherApp::instance(); }

TEST(LauncherAppTest, StopOnAWorkerOfThePoolLeavesThatWorkerToEnd) {
    std::shared_ptr<PULIB::CThreadPool> pool = app().threadPool();
    ASSERT_TRUE(pool);
    // The stop runs on one worker; the task behind it still runs. The task
    // holds the last owner of the pool once the test lets go of it.
    // The stop waits until the task behind it is queued: a stop that ran first
    // would leave that task unqueued (an empty future).
    std::promise<void> bothQueued;
    std::shared_future<void> queued = bothQueued.get_future().share();
    std::future<void> stop = pool->Enqueue([queued] {
        queued.wait();
        app().stop();
    });
    std::future<void> behind = pool->Enqueue([] {});
    bothQueued.set_value();
    ASSERT_TRUE(behind.valid());
    pool.reset();
    ASSERT_TRUE(stop.valid());
    ASSERT_EQ(stop.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NO_THROW(stop.get());
    ASSERT_EQ(behind.wait_for(std::chrono::seconds(60)), std::future_status::ready);

    // Stopped: no pool to queue work on, and a second stop finds none.
    EXPECT_FALSE(app().threadPool());
    app().stop();
    EXPECT_FALSE(app().threadPool());
}

// A host's ExecuteCodeSegment for the test below: what the "script
// function" saw of the error flag and how it ends.
struct ScriptFunction {
    nsis::exec_flags_t* flags = nullptr;
    bool raisesTheFlag = false;
    int result = 0;
    int flagSeen = -1;
    int position = 0;
};
ScriptFunction gFunction;

int NSISCALL RunScriptFunction(int position, HWND) {
    gFunction.position = position;
    if (gFunction.flags != nullptr) {
        gFunction.flagSeen = gFunction.flags->exec_error;
        if (gFunction.raisesTheFlag) {
            gFunction.flags->exec_error = 1;
        }
    }
    return gFunction.result;
}

// The script function failed when it ended with Abort or Quit (0x7FFFFFFF)
// or raised the error flag, which is cleared just before the call; the
// script then finds the flag set when it was set before or the function set
// it. A host without flags is told only by the result.
TEST(LauncherAppTest, ScriptFunctionFailsByItsResultOrTheErrorFlag) {
    struct Row {
        const char* name;
        bool flags;  // the host passes exec_flags
        int before;  // the flag before the call
        bool raises;
        int result;
        bool ran;    // fireNsisEvent's result
        int after;
    };
    const Row rows[] = {
        {"ran", true, 0, false, 0, true, 0},
        {"ran, the flag set before", true, 1, false, 0, true, 1},
        {"raised the flag", true, 0, true, 0, false, 1},
        {"raised the flag, set before too", true, 1, true, 0, false, 1},
        {"Abort", true, 0, false, nsis::EXEC_ERROR, false, 0},
        {"Abort, the flag set before", true, 1, false, nsis::EXEC_ERROR, false, 1},
        {"no flags: ran", false, 0, false, 0, true, 0},
        {"no flags: Abort", false, 0, false, nsis::EXEC_ERROR, false, 0},
    };
    nsis::exec_flags_t flags{};
    nsis::extra_parameters extra{nullptr, &RunScriptFunction, nullptr, nullptr};
    nsis::stack_t* stack = nullptr;
    nsis::recordhost(1024, nullptr, &stack, &extra);
    app().registerEvent(QStringLiteral("testEvent"), 7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        extra.exec_flags = row.flags ? &flags : nullptr;
        flags.exec_error = row.before;
        gFunction = ScriptFunction{};
        gFunction.flags = extra.exec_flags;
        gFunction.raisesTheFlag = row.raises;
        gFunction.result = row.result;

        EXPECT_EQ(app().fireNsisEvent(QStringLiteral("testEvent")), row.ran);
        EXPECT_EQ(gFunction.position, 6);  // the address minus 1
        if (row.flags) {
            EXPECT_EQ(gFunction.flagSeen, 0);
            EXPECT_EQ(flags.exec_error, row.after);
        }
    }
    // A name without a function runs nothing and fails nothing.
    gFunction = ScriptFunction{};
    EXPECT_TRUE(app().fireNsisEvent(QStringLiteral("noSuchEvent")));
    EXPECT_EQ(gFunction.position, 0);
    nsis::recordhost(0, nullptr, nullptr, nullptr);
}

TEST(LauncherAppTest, TextIsTheKeyWithoutATranslator) {
    EXPECT_EQ(app().getText(QStringLiteral("INSTALL_INSTALL")), QStringLiteral("INSTALL_INSTALL"));
    EXPECT_EQ(app().getText(QString()), QString());
}

TEST(LauncherAppTest, OptionsAreOneRecord) {
    const auto options = app().getOptions();
    ASSERT_TRUE(options);
    EXPECT_EQ(options, app().getOptions());
    EXPECT_EQ(options->versionCode, -1);
    EXPECT_EQ(options->hwnd, 0);
    EXPECT_EQ(options->type, 0);
}

TEST(LauncherAppTest, StartUpPrefixesThePathWithTheProgramsFolder) {
    // This test program has no resource collection: the start-up ends there,
    // after the PATH step.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString separator = QDir::listSeparator();
    struct Row {
        const char* name;
        QString path;
        QString expected;
    };
    const Row rows[] = {
        {"without the folder", "/usr/bin", folder + separator + "/usr/bin"},
        {"with the folder", "/usr/bin" + separator + folder, "/usr/bin" + separator + folder},
        {"with the folder in other letters", folder.toUpper(),
         folder + separator + folder.toUpper()},
    };
    char program[] = "halvorin_app_test";
    char* arguments[] = {program, nullptr};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("PATH", row.path.toLocal8Bit());
        EXPECT_FALSE(app().init(arguments, tagInitParams()));
        EXPECT_EQ(qEnvironmentVariable("PATH"), row.expected);
    }
}

}  // namespace
