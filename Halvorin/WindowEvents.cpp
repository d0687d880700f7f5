/*
 * Each constructor passes its class's kType to QEvent. A window's customEvent can then switch on
 * the type number and dynamic_cast to the class. The destructors are defaulted here, out of line.
 */
#include "WindowEvents.h"

CShowMainPageEvent::CShowMainPageEvent() : QEvent(kType) {}
CShowMainPageEvent::~CShowMainPageEvent() = default;

// CShowMsgBoxEvent is the only event that takes its payload at construction: four texts and two
// flags copied from the arguments.
CShowMsgBoxEvent::CShowMsgBoxEvent(const QString& title, const QString& content,
                                   const QString& firstButtonText, const QString& secondButtonText,
                                   bool showCloseButton, bool retryIsInstall)
    : QEvent(kType),
      title(title),
      content(content),
      firstButtonText(firstButtonText),
      secondButtonText(secondButtonText),
      showCloseButton(showCloseButton),
      retryIsInstall(retryIsInstall) {}

CShowMsgBoxEvent::~CShowMsgBoxEvent() = default;

CStartDownloadEvent::CStartDownloadEvent() : QEvent(kType) {}
CStartDownloadEvent::~CStartDownloadEvent() = default;

CStartInstallEvent::CStartInstallEvent() : QEvent(kType) {}
CStartInstallEvent::~CStartInstallEvent() = default;

// The progress events' fields start at the defaults in the header; the producer sets them after
// construction and before posting.
CUpdateDownloadProgressEvent::CUpdateDownloadProgressEvent() : QEvent(kType) {}
CUpdateDownloadProgressEvent::~CUpdateDownloadProgressEvent() = default;

CUpdateInstallProgressEvent::CUpdateInstallProgressEvent() : QEvent(kType) {}
CUpdateInstallProgressEvent::~CUpdateInstallProgressEvent() = default;

CShowInstallFinishPageEvent::CShowInstallFinishPageEvent() : QEvent(kType) {}
CShowInstallFinishPageEvent::~CShowInstallFinishPageEvent() = default;

CExitEvent::CExitEvent() : QEvent(kType) {}
CExitEvent::~CExitEvent() = default;

CShowUninstallFinishPageEvent::CShowUninstallFinishPageEvent() : QEvent(kType) {}
CShowUninstallFinishPageEvent::~CShowUninstallFinishPageEvent() = default;

CUpdateUninstallProgressEvent::CUpdateUninstallProgressEvent() : QEvent(kType) {}
CUpdateUninstallProgressEvent::~CUpdateUninstallProgressEvent() = default;
