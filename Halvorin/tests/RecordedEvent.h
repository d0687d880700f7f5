// A window event as a test receiver keeps it.
#pragma once

#include <QEvent>
#include <QString>

#include "WindowEvents.h"

namespace halvorin_app_test {

// The type and the payload of one window event; the fields of the other
// classes keep their defaults.
struct RecordedEvent {
    int type = 0;
    QString title;
    QString content;
    QString firstButtonText;
    QString secondButtonText;
    bool showCloseButton = false;
    bool retryIsInstall = false;
    int value = -1;  // CUpdateDownloadProgressEvent::percent, or the value of 1106 and 1110
    double speed = -1.0;
};

inline RecordedEvent Record(const QEvent& event) {
    RecordedEvent entry;
    entry.type = static_cast<int>(event.type());
    if (const auto* box = dynamic_cast<const CShowMsgBoxEvent*>(&event)) {
        entry.title = box->title;
        entry.content = box->content;
        entry.firstButtonText = box->firstButtonText;
        entry.secondButtonText = box->secondButtonText;
        entry.showCloseButton = box->showCloseButton;
        entry.retryIsInstall = box->retryIsInstall;
    } else if (const auto* download = dynamic_cast<const CUpdateDownloadProgressEvent*>(&event)) {
        entry.value = download->percent;
        entry.speed = download->speed;
    } else if (const auto* install = dynamic_cast<const CUpdateInstallProgressEvent*>(&event)) {
        entry.value = install->value;
    } else if (const auto* uninstall = dynamic_cast<const CUpdateUninstallProgressEvent*>(&event)) {
        entry.value = uninstall->value;
    }
    return entry;
}

}  // namespace halvorin_app_test
