// The online half of the install service against a package server on
// loopback: the package list, the package download with its MD5, attempts and
// host rotation, the progress, a cancel, and the package's silent run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InstallService.h"
#include "InstallTestSupport.h"
#include "PackageServer.h"
#include "SmallDisk.h"
#include "datamgr/LauncherPackMgr.h"
#include "filelog/Leaf.h"
#include "halvorin_test/TempDir.h"
#include "standin/machine.h"
#include "timber_test/RecordingTree.h"

namespace {

using namespace install_test;
using halvorin_fakes::PackageServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using timber_test::RecordingTree;

// The package name the fake server lists; its spaces are percent-encoded in the request URL and
// decoded again in the saved file name.
const char kPackageName[] = "Cindrath Launcher Setup.exe";

// An origin on loopback where nothing listens.
std::string DeadOrigin() {
    // Binds to port 0 so the system picks a free loopback port, reads the port back, then closes
    // the socket so that nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

class InstallServiceDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = RecordingTree::plantAlone();
        // Configures the run as the downloader with its root inside the test folder; serve edits
        // options_ later.
        options_ = ConfigureRun(static_cast<int32_t>(OptionsType::Downloader), dir_ / "root");
    }
    void TearDown() override {
        // The tasks end before the service and the server go.
        CLauncherApp::instance().stop();
    }

    // Serves the fake package; the run's download host is `hosts` (the
    // server's origin when empty) and its policy base lies below the first.
    void serve(PackageServer::Options options, std::vector<std::string> hosts = {}) {
        // Every server in these tests hands out the same fake package file.
        options.package = HALVORIN_FAKE_PACKAGE;
        server_ = std::make_unique<PackageServer>(options);
        ASSERT_FALSE(server_->origin().empty());
        if (hosts.empty()) {
            hosts = {server_->origin()};
        }
        // The first host also carries the policy URL, so a dead first host makes the list's first
        // attempt fail.
        options_->downloadHosts = hosts;
        options_->policyUrl = QString::fromStdString(
            hosts.front() + "/p/zerud/platform/launcher/dynamic/cindrath_pc/");
        service_ = std::make_unique<CInstallService>(&window_);
        service_->selectInstallPath(QString::fromStdString((dir_ / "games").string()), false);
        ASSERT_TRUE(QDir().mkpath(service_->installPath()));
    }

    // Where the package is expected: the install path joined with kPackageName.
    std::filesystem::path package() const {
        return std::filesystem::path(service_->installPath().toStdString()) / kPackageName;
    }

    // Runs the download task and waits until it posted `type`.
    bool downloadUntil(int type) {
        service_->download();
        // RunEventsUntil runs the event loop so that posted events reach window_, and reports
        // whether the condition came true.
        return RunEventsUntil([&] { return window_.received(type); });
    }

    // Waits until the download task has ended (the pool is stopped).
    void finishTasks() {
        // Stopping the application ends its pool, and then any events still queued for window_ are
        // delivered.
        CLauncherApp::instance().stop();
        QCoreApplication::sendPostedEvents(&window_, 0);
    }

    // Counts only requests for the package itself, so the list and policy requests are left out.
    size_t packageRequests() const {
        const auto requests = server_->requests();
        return std::count_if(requests.begin(), requests.end(), [](const std::string& line) {
            return line.find("/packages/") != std::string::npos;
        });
    }

    halvorin_test::TempDir dir_{"install-download-test"};
    std::shared_ptr<RecordingTree> log_;
    std::shared_ptr<tagOptions> options_;
    RecordingWindow window_;
    std::unique_ptr<PackageServer> server_;
    // Declared last, so it is destroyed first, before the server and the window it posts to.
    std::unique_ptr<CInstallService> service_;
};

TEST_F(InstallServiceDownloadTest, DownloadsTheNewestPackageAndStartsTheInstall) {
    // Default options: the server's own origin is the only host.
    serve({});
    ASSERT_TRUE(downloadUntil(CStartInstallEvent::kType));

    // The last progress before the install page is 100 % at no speed.
    const std::vector<int> types = window_.types();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types.back(), CStartInstallEvent::kType);
    // types() and events index the same list, so the event before the last one is the final
    // progress.
    const Posted& last = window_.events[types.size() - 2];
    EXPECT_EQ(last.type, CUpdateDownloadProgressEvent::kType);
    EXPECT_EQ(last.value, 100);
    EXPECT_EQ(last.speed, 0.0);

    // Saved under the decoded name of the URL, checked against the list.
    EXPECT_EQ(service_->packagePath().toStdString(), package().string());
    EXPECT_EQ(halvorin_fakes::FileMd5(package()), server_->packageMd5());
    // The fetched package list is kept as root/temp/launcherpack.json.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "root" / "temp" / "launcherpack.json"));
    const auto requests = server_->requests();
    ASSERT_GE(requests.size(), 2u);
    // The list is fetched first, from the policy base with a "v=" query; the query's value is not
    // pinned.
    EXPECT_THAT(requests[0],
                ::testing::StartsWith(
                    "GET /p/zerud/platform/launcher/dynamic/cindrath_pc/launcherpack.json?v="));
    EXPECT_THAT(requests, Contains("GET /packages/Cindrath%20Launcher%20Setup.exe"));
}

TEST_F(InstallServiceDownloadTest, PackageOfAnotherMd5IsNeverKept) {
    PackageServer::Options options;
    // An MD5 of 32 zeros cannot match the package, so every attempt is discarded.
    options.md5 = std::string(32, '0');
    serve(options);
    ASSERT_TRUE(downloadUntil(CShowMsgBoxEvent::kType));
    const Posted& box = window_.events.back();
    EXPECT_EQ(box.content, QStringLiteral("DOWNLOAD_FAILED_TIPS"));
    EXPECT_EQ(box.firstButtonText, QStringLiteral("REINSTALL"));
    EXPECT_EQ(box.secondButtonText, QStringLiteral("RETRY"));
    // RETRY here repeats the download, unlike the install-failure box, where retryIsInstall is
    // true.
    EXPECT_FALSE(box.retryIsInstall);
    // A package with the wrong hash is never left at the package path.
    EXPECT_FALSE(std::filesystem::exists(package()));
    EXPECT_FALSE(window_.received(CStartInstallEvent::kType));
    // Five whole attempts, each refused by its hash.
    EXPECT_TRUE(log_->has(timber::Info, "download launcher file finish.url: " +
                                            server_->packageUrl() + ", retryCount: 5, code: 29"));
}

TEST_F(InstallServiceDownloadTest, FailedTransfersMoveToTheNextOrigin) {
    PackageServer::Options options;
    options.failedPackageRequests = 2;  // the file information and its retry
    const std::string dead = DeadOrigin();
    // serve puts the policy URL on the dead origin; the host list is then widened so later
    // attempts can rotate to the server.
    serve(options, {dead});
    // The policy base lies on the first origin, where nothing answers: the
    // list's second attempt goes to origin 1, the server.
    options_->downloadHosts = {dead, server_->origin()};
    ASSERT_TRUE(downloadUntil(CStartInstallEvent::kType));

    const auto requests = server_->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_THAT(requests[0], HasSubstr("/launcherpack.json?v="));
    // The package's first attempt gets no file information (code 31): the
    // second goes to origin 1 (the same server) and succeeds.
    EXPECT_EQ(packageRequests(), 4u);
    EXPECT_TRUE(log_->has(timber::Info, "download launcher file finish.url: " +
                                            server_->packageUrl() + ", retryCount: 1, code: 31"));
    EXPECT_TRUE(log_->has(timber::Info, "download launcher file finish.url: " +
                                            server_->packageUrl() + ", retryCount: 2, code: 0"));
}

// A transfer that dropped is the network's, however little room the disk has
// left: the next attempt resumes it, and only the downloader's write failure
// would name the disk.
TEST_F(InstallServiceDownloadTest, DroppedTransferOnANearlyFullDiskResumes) {
    const int64_t packageSize =
        static_cast<int64_t>(std::filesystem::file_size(HALVORIN_FAKE_PACKAGE));
    // Room for the package, and less than 1 MiB more once its first part is in.
    halvorin_fakes::SmallDisk disk(dir_ / "games", packageSize + 256 * 1024);
    // The test needs the small disk, so it fails with the mount's own error when mounting fails.
    ASSERT_TRUE(disk.mounted()) << disk.error();
    PackageServer::Options options;
    // The first GET stops after two thirds of the package, so attempt 1 ends with code 28 and
    // attempt 2 resumes and completes.
    options.firstGetDropsAfter = packageSize * 2 / 3;
    serve(options);
    service_->download();
    ASSERT_TRUE(RunEventsUntil([&] {
        return window_.received(CStartInstallEvent::kType) ||
               window_.received(CShowMsgBoxEvent::kType);
    }));
    EXPECT_FALSE(window_.received(CShowMsgBoxEvent::kType)) << "a box blames the disk";
    // The resumed file must still hash to the server's MD5.
    EXPECT_EQ(halvorin_fakes::FileMd5(package()), server_->packageMd5());
    EXPECT_TRUE(log_->has(timber::Info, "download launcher file finish.url: " +
                                            server_->packageUrl() + ", retryCount: 1, code: 28"));
    EXPECT_TRUE(log_->has(timber::Info, "download launcher file finish.url: " +
                                            server_->packageUrl() + ", retryCount: 2, code: 0"));
    // Waits for the download task to end before the small disk and the folders go away.
    finishTasks();
}

TEST_F(InstallServiceDownloadTest, NetworkDownFailsAtOnce) {
    // Both connectivity checks report no network, so the service gives up before making any
    // request.
    standin::SetMachineSettingForTesting("connected", "0");
    standin::SetMachineSettingForTesting("wininet_connected", "0");
    serve({});
    ASSERT_TRUE(downloadUntil(CShowMsgBoxEvent::kType));
    EXPECT_EQ(window_.events.back().content, QStringLiteral("DOWNLOAD_FAILED_TIPS"));
    EXPECT_TRUE(log_->has(timber::Error, "network is not connetion."));
    EXPECT_TRUE(log_->has(timber::Error, "download launcher file failed."));
    // Not a single request reaches the server.
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(InstallServiceDownloadTest, ListWithoutAUsablePackageShowsTheDownloadFailedBox) {
    const std::string noFile = "package url names no file: ";
    const std::string taken = "package name is taken in the install folder: ";
    struct Row {
        const char* name;
        int64_t versionCode;
        const char* packageName;
        bool listsMd5;
        std::string logged;  // beside "get lastest version info or url failed."
    };
    const Row rows[] = {
        {"version code 0", 0, kPackageName, true, std::string()},
        {"a name with a separator", 1002, "..\\..\\run.exe", true, noFile},
        {"the parent folder", 1002, "..", true, noFile},
        {"no MD5 to check the package with", 1002, kPackageName, false,
         "package list gives no pack_md5."},
        {"a stream of the launcher", 1002, "Launcher.exe:s", true, noFile},
        {"the launcher in capitals", 1002, "LAUNCHER.EXE", true, taken + "LAUNCHER.EXE"},
        {"the gid file with a trailing dot", 1002, "gid.dat.", true, taken + "gid.dat."},
        {"the gid file's temporary file", 1002, "gid.dat.tmp", true, taken + "gid.dat.tmp"},
    };
    // Names holding a path separator, "..", or a stream suffix name no file. Names matching the
    // launcher or the gid files, in any case or with a trailing dot, count as taken. A version
    // code of 0 or a missing MD5 also rejects the list.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window_.events.clear();
        log_ = RecordingTree::plantAlone();
        // Reset, so the list from the previous row is not reused.
        CLauncherPackMgr::getInstance().resetForTesting();
        PackageServer::Options options;
        options.versionCode = row.versionCode;
        options.packageName = row.packageName;
        options.listsMd5 = row.listsMd5;
        serve(options);
        // downloadTask runs directly on the test thread, so its event has already been posted when
        // it returns.
        service_->downloadTask();
        QCoreApplication::sendPostedEvents(&window_, 0);
        // Exactly one event: the failure box, with no progress posted before it.
        ASSERT_EQ(window_.events.size(), 1u);
        EXPECT_EQ(window_.events[0].content, QStringLiteral("DOWNLOAD_FAILED_TIPS"));
        EXPECT_EQ(window_.events[0].secondButtonText, QStringLiteral("RETRY"));
        EXPECT_TRUE(log_->has(timber::Error, "get lastest version info or url failed."));
        if (!row.logged.empty()) {
            EXPECT_TRUE(log_->has(
                timber::Error, row.logged == noFile ? noFile + server_->packageUrl() : row.logged));
        }
        // None of these lists leads to a package request.
        EXPECT_EQ(packageRequests(), 0u);
        EXPECT_TRUE(service_->packagePath().isEmpty());
    }
}

TEST_F(InstallServiceDownloadTest, CleanupDuringThePackageDownloadRemovesItsFiles) {
    PackageServer::Options options;
    options.bytesPerSecond = 64 * 1024;  // long enough to be caught midway
    serve(options);
    service_->download();
    // The download writes to "<name>.tmp" first; once that file exists, the transfer is under way.
    const std::filesystem::path partial = package().string() + ".tmp";
    ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(partial); }));

    // cleanup in the middle of the transfer must remove the .tmp file, its .efdindex file and any
    // finished package.
    service_->cleanup();
    finishTasks();
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_FALSE(std::filesystem::exists(package().string() + ".efdindex"));
    EXPECT_FALSE(std::filesystem::exists(package()));
    // Neither the final progress nor the install page.
    for (const Posted& event : window_.events) {
        EXPECT_NE(event.type, CStartInstallEvent::kType);
        EXPECT_NE(event.type, CShowMsgBoxEvent::kType);
        // The final 100 % at zero speed is what marks a finished download.
        EXPECT_FALSE(event.type == CUpdateDownloadProgressEvent::kType && event.value == 100 &&
                     event.speed == 0.0);
    }
}

TEST_F(InstallServiceDownloadTest, ProgressPostsAtMostOncePerSecond) {
    serve({});
    // A total of 0 is logged as an error and posts nothing.
    service_->onDownloadProgress(0, 0);
    EXPECT_TRUE(log_->has(timber::Error, "download file failed. total size is 0."));
    QCoreApplication::sendPostedEvents(&window_, 0);
    EXPECT_TRUE(window_.events.empty());

    // No sample yet: the first call posts, at 1 % for nothing downloaded.
    service_->onDownloadProgress(1000, 0);
    service_->onDownloadProgress(1000, 500);  // within the second: nothing
    QCoreApplication::sendPostedEvents(&window_, 0);
    ASSERT_EQ(window_.events.size(), 1u);
    EXPECT_EQ(window_.events[0].value, 1);
    // The first sample has no earlier one to measure speed against.
    EXPECT_EQ(window_.events[0].speed, 0.0);

    // A second later: the whole file, at the mean speed since the sample.
    ASSERT_TRUE(halvorin_test::WaitFor([&] {
        service_->onDownloadProgress(1000, 1000);
        QCoreApplication::sendPostedEvents(&window_, 0);
        return window_.events.size() == 2;
    }));
    EXPECT_EQ(window_.events[1].value, 100);
    EXPECT_GT(window_.events[1].speed, 0.0);
    // 1000 downloaded since the sample, over at least a second, bounds the speed by 1000.
    EXPECT_LE(window_.events[1].speed, 1000.0);
}

TEST_F(InstallServiceDownloadTest, PackageListApiIsOneGet) {
    serve({});
    const QString list = QString::fromStdString((dir_ / "list.json").string());
    // A static call: one GET whose answer is saved to the given file.
    EXPECT_TRUE(CInstallService::DownloadLauncherBackdoorVersionFile(
        QString::fromStdString(server_->origin() +
                               "/api/v2/launcherpack/list?channel_name=cindrath_pc"),
        list));
    EXPECT_THAT(halvorin_test::ReadFile(list.toStdString()), HasSubstr("\"code\":0"));

    const QString missing = QString::fromStdString((dir_ / "missing.json").string());
    // A path the server does not serve: false is returned and no file is left behind.
    EXPECT_FALSE(CInstallService::DownloadLauncherBackdoorVersionFile(
        QString::fromStdString(server_->origin() + "/api/v2/nothing"), missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    // One request per call, with no retries.
    EXPECT_EQ(server_->requests().size(), 2u);

    // A list larger than the bound is not taken (the HTTP GET itself refuses an answer that
    // large, before the service's own check).
    PackageServer::Options huge;
    // One byte over the bound is enough for the list to be refused.
    huge.listBytes = CInstallService::kMaxPackageListBytes + 1;
    serve(huge);
    const QString refused = QString::fromStdString((dir_ / "refused.json").string());
    EXPECT_FALSE(CInstallService::DownloadLauncherBackdoorVersionFile(
        QString::fromStdString(server_->origin() +
                               "/api/v2/launcherpack/list?channel_name=cindrath_pc"),
        refused));
    EXPECT_FALSE(QFileInfo::exists(refused));
}

TEST_F(InstallServiceDownloadTest, PackageRunsSilentlyAndOnlyItsSuccessFinishes) {
    const struct {
        const char* exitCode;
        bool finished;
    } rows[] = {{"0", true}, {"3", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.exitCode);
        ::setenv("HALVORIN_FAKE_PACKAGE_EXIT_CODE", row.exitCode, 1);
        log_ = RecordingTree::plantAlone();
        serve({});
        // The package has to be downloaded before install can run it.
        ASSERT_TRUE(downloadUntil(CStartInstallEvent::kType));
        window_.events.clear();

        service_->install();
        ASSERT_TRUE(RunEventsUntil([&] {
            return window_.received(CShowInstallFinishPageEvent::kType) ||
                   window_.received(CShowMsgBoxEvent::kType);
        }));
        // Only exit code 0 shows the finish page; exit code 3 gives the failure box instead.
        EXPECT_EQ(window_.received(CShowInstallFinishPageEvent::kType), row.finished);
        if (!row.finished) {
            EXPECT_EQ(window_.events.back().content, QStringLiteral("INSTALL_FAILED_TIPS"));
            EXPECT_TRUE(log_->has(timber::Error, "the package exited with 3"));
            EXPECT_TRUE(log_->has(timber::Info, "run install process failed.code : 3"));
        }
        const QString folder = QDir::toNativeSeparators(service_->installPath());
        // The shell journal records the run: an Open of the package with --silent=1, the source,
        // the native install folder in quotes and the updater window handle.
        EXPECT_THAT(standin::ReadJournalForTesting("shell"),
                    HasSubstr(QStringLiteral("\tOpen\t%1\t--silent=1  --source=downloader  "
                                             "--install_path=\"%2\" --updater_hwnd=")
                                  .arg(QString::fromStdString(package().string()), folder)
                                  .toStdString()));
        // Cleaned up between rows, so the next row starts with no package.
        service_->cleanup();
    }
    ::unsetenv("HALVORIN_FAKE_PACKAGE_EXIT_CODE");
}

TEST_F(InstallServiceDownloadTest, PackageThatCannotRunOffersToRetryTheInstall) {
    const struct {
        const char* name;
        bool stopped;  // the application, and so its pool
        const char* logged;
    } rows[] = {
        {"no package downloaded", false, "run package file failed.file not exist."},
        {"the application stopped", true, "package run not queued: the application has stopped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window_.events.clear();
        serve({});
        if (row.stopped) {
            // Stopping the application first leaves install unable to queue the package run.
            CLauncherApp::instance().stop();
        }
        // Planted after the stop, which uproots every log tree.
        log_ = RecordingTree::plantAlone();
        service_->install();
        ASSERT_TRUE(RunEventsUntil([&] { return window_.received(CShowMsgBoxEvent::kType); }));
        const Posted box = window_.events.back();
        EXPECT_EQ(box.content, QStringLiteral("INSTALL_FAILED_TIPS"));
        EXPECT_EQ(box.firstButtonText, QStringLiteral("EXIT_INSTALL"));
        EXPECT_EQ(box.secondButtonText, QStringLiteral("RETRY"));
        EXPECT_FALSE(box.showCloseButton);
        EXPECT_TRUE(box.retryIsInstall);
        // A missing package is logged at Info and a refused queue at Error.
        EXPECT_TRUE(log_->has(row.stopped ? timber::Error : timber::Info, row.logged));
        // Both cases report the failure with code 0.
        EXPECT_TRUE(log_->has(timber::Info, "run install process failed.code : 0"));

        // The timer ticks no more.
        auto* timer = window_.findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        // The install timer must stop after the failure.
        ASSERT_TRUE(RunEventsUntil([&] { return !timer->isActive(); }));
        window_.events.clear();
        // A timeout that comes late then posts nothing.
        service_->onInstallTimeout();
        QCoreApplication::sendPostedEvents(&window_, 0);
        EXPECT_TRUE(window_.events.empty());
        // Cleaned up so the next row starts with no package.
        service_->cleanup();
    }
}

}  // namespace
