// The window events: their type numbers, and their payload from a worker
// thread to an object on the GUI thread.
#include "WindowEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <memory>
#include <thread>
#include <vector>

#include "halvorin_test/Wait.h"

namespace {

// Each event's static kType and the type() of an instance both equal the expected number, 1101 to
// 1110 in table order.
TEST(WindowEventsTest, TypesAreTheNumbers1101To1110) {
    struct Row {
        const char* name;
        // Owned by the row, so every event is freed when the table goes out of scope.
        std::unique_ptr<QEvent> event;
        QEvent::Type kType;
        int number;
    };
    Row rows[] = {
        {"CShowMainPageEvent", std::make_unique<CShowMainPageEvent>(), CShowMainPageEvent::kType,
         1101},
        {"CShowMsgBoxEvent",
         std::make_unique<CShowMsgBoxEvent>(QString(), QString(), QString(), QString(), false,
                                            false),
         CShowMsgBoxEvent::kType, 1102},
        {"CStartDownloadEvent", std::make_unique<CStartDownloadEvent>(), CStartDownloadEvent::kType,
         1103},
        {"CStartInstallEvent", std::make_unique<CStartInstallEvent>(), CStartInstallEvent::kType,
         1104},
        {"CUpdateDownloadProgressEvent", std::make_unique<CUpdateDownloadProgressEvent>(),
         CUpdateDownloadProgressEvent::kType, 1105},
        {"CUpdateInstallProgressEvent", std::make_unique<CUpdateInstallProgressEvent>(),
         CUpdateInstallProgressEvent::kType, 1106},
        {"CShowInstallFinishPageEvent", std::make_unique<CShowInstallFinishPageEvent>(),
         CShowInstallFinishPageEvent::kType, 1107},
        {"CExitEvent", std::make_unique<CExitEvent>(), CExitEvent::kType, 1108},
        {"CShowUninstallFinishPageEvent", std::make_unique<CShowUninstallFinishPageEvent>(),
         CShowUninstallFinishPageEvent::kType, 1109},
        {"CUpdateUninstallProgressEvent", std::make_unique<CUpdateUninstallProgressEvent>(),
         CUpdateUninstallProgressEvent::kType, 1110},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<int>(row.kType), row.number);
        EXPECT_EQ(static_cast<int>(row.event->type()), row.number);
    }
}

// Records what the window events that reach it carry.
class Receiver : public QObject {
public:
    // The defaults mark fields that an event's class does not fill: a box event leaves percent at
    // -1 and speed at -1.0.
    struct Received {
        int type = 0;
        QString title, content, first, second;
        bool showCloseButton = false, retryIsInstall = false;
        int percent = -1;
        double speed = -1.0;
    };
    std::vector<Received> received;

protected:
    // These type numbers lie above QEvent::User (1000), so Qt delivers them to customEvent.
    void customEvent(QEvent* event) override {
        Received entry;
        entry.type = event->type();
        // The payload is chosen by the event's class through dynamic_cast; an install progress
        // event stores its value in percent.
        if (auto* box = dynamic_cast<CShowMsgBoxEvent*>(event)) {
            entry.title = box->title;
            entry.content = box->content;
            entry.first = box->firstButtonText;
            entry.second = box->secondButtonText;
            entry.showCloseButton = box->showCloseButton;
            entry.retryIsInstall = box->retryIsInstall;
        } else if (auto* download = dynamic_cast<CUpdateDownloadProgressEvent*>(event)) {
            entry.percent = download->percent;
            entry.speed = download->speed;
        } else if (auto* install = dynamic_cast<CUpdateInstallProgressEvent*>(event)) {
            entry.percent = install->value;
        }
        received.push_back(entry);
    }
};

// The worker thread only posts; the events are queued for the receiver's thread, which created it,
// and are delivered only once that thread processes events.
TEST(WindowEventsTest, WorkerPostsReachTheGuiThreadWithTheirPayload) {
    Receiver receiver;
    std::thread worker([&receiver] {
        QCoreApplication::postEvent(
            &receiver, new CShowMsgBoxEvent(
                           QStringLiteral("Notification"), QStringLiteral("Download failed."),
                           QStringLiteral("Reinstall"), QStringLiteral(" Retry "), false, true));
        auto* download = new CUpdateDownloadProgressEvent();
        download->percent = 37;
        download->speed = 1572864.0;
        QCoreApplication::postEvent(&receiver, download);
        auto* install = new CUpdateInstallProgressEvent();
        install->value = 64;
        QCoreApplication::postEvent(&receiver, install);
    });
    // Joining first means all three events are queued before the loop starts.
    worker.join();
    // Each round processes events for at most 20 ms and then checks whether all three arrived.
    ASSERT_TRUE(halvorin_test::WaitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return receiver.received.size() == 3;
    }));

    // Events posted to one receiver with the same priority arrive in posting order, so index 0 is
    // the box, then download, then install.
    const Receiver::Received& box = receiver.received[0];
    EXPECT_EQ(box.type, 1102);
    EXPECT_EQ(box.title, QStringLiteral("Notification"));
    EXPECT_EQ(box.content, QStringLiteral("Download failed."));
    EXPECT_EQ(box.first, QStringLiteral("Reinstall"));
    // The spaces around the second button's text survive the post.
    EXPECT_EQ(box.second, QStringLiteral(" Retry "));
    EXPECT_FALSE(box.showCloseButton);
    EXPECT_TRUE(box.retryIsInstall);
    EXPECT_EQ(receiver.received[1].type, 1105);
    EXPECT_EQ(receiver.received[1].percent, 37);
    // Exact equality holds because the double is copied as it was set, with no arithmetic on it.
    EXPECT_EQ(receiver.received[1].speed, 1572864.0);
    EXPECT_EQ(receiver.received[2].type, 1106);
    EXPECT_EQ(receiver.received[2].percent, 64);
}

}  // namespace
