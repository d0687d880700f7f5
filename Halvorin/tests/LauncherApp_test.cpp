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
