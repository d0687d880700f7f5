// The custom events through which work done elsewhere reaches a window.
#pragma once

#include <QEvent>
#include <QString>

// The type id QEvent::User + Offset of a window event.
template <int Offset>
constexpr QEvent::Type WindowEventType() {
    static_assert(Offset > 0 && QEvent::User + Offset <= QEvent::MaxUser,
                  "window events lie in the user range");
    return static_cast<QEvent::Type>(QEvent::User + Offset);
}

// Each event is created with `new` by its producer, on any thread, filled in
// and handed to QCoreApplication::postEvent (normal priority), which owns it
// from then on: the producer does not touch it after posting. The window acts
// on it on the GUI thread. The payload is plain data; the texts of
// CShowMsgBoxEvent are already translated.

// Back to the install window's main page.
class CShowMainPageEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<101>();  // 1101
    CShowMainPageEvent();
    ~CShowMainPageEvent() override;
    Q_DISABLE_COPY(CShowMainPageEvent)
};

// A message box to show over the window. An empty first or second button
// text makes it a notice: the answer then changes nothing.
class CShowMsgBoxEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<102>();  // 1102
    CShowMsgBoxEvent(const QString& title, const QString& content, const QString& firstButtonText,
                     const QString& secondButtonText, bool showCloseButton, bool retryIsInstall);
    ~CShowMsgBoxEvent() override;
    Q_DISABLE_COPY(CShowMsgBoxEvent)

    QString title;
    QString content;
    QString firstButtonText;
    QString secondButtonText;
    bool showCloseButton = false;
    // The second button retries the install (true) or the download (false).
    bool retryIsInstall = false;
};

// Show the download page and start the download.
class CStartDownloadEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<103>();  // 1103
    CStartDownloadEvent();
    ~CStartDownloadEvent() override;
    Q_DISABLE_COPY(CStartDownloadEvent)
};

// Show the install page and start the install.
class CStartInstallEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<104>();  // 1104
    CStartInstallEvent();
    ~CStartInstallEvent() override;
    Q_DISABLE_COPY(CStartInstallEvent)
};

// Download progress; shown whatever the bar showed before.
class CUpdateDownloadProgressEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<105>();  // 1105
    CUpdateDownloadProgressEvent();
    ~CUpdateDownloadProgressEvent() override;
    Q_DISABLE_COPY(CUpdateDownloadProgressEvent)

    int percent = 0;
    double speed = 0.0;  // bytes per second
};

// Install progress in percent; shown only when it rises.
class CUpdateInstallProgressEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<106>();  // 1106
    CUpdateInstallProgressEvent();
    ~CUpdateInstallProgressEvent() override;
    Q_DISABLE_COPY(CUpdateInstallProgressEvent)

    int value = 0;
};

// The install reached 100 %: show the finish page.
class CShowInstallFinishPageEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<107>();  // 1107
    CShowInstallFinishPageEvent();
    ~CShowInstallFinishPageEvent() override;
    Q_DISABLE_COPY(CShowInstallFinishPageEvent)
};

// The finish step is done: close the window by its close rules.
class CExitEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<108>();  // 1108
    CExitEvent();
    ~CExitEvent() override;
    Q_DISABLE_COPY(CExitEvent)
};

// The uninstall is done: show the uninstall window's finished page.
class CShowUninstallFinishPageEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<109>();  // 1109
    CShowUninstallFinishPageEvent();
    ~CShowUninstallFinishPageEvent() override;
    Q_DISABLE_COPY(CShowUninstallFinishPageEvent)
};

// Uninstall progress in percent; shown only when it rises.
class CUpdateUninstallProgressEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = WindowEventType<110>();  // 1110
    CUpdateUninstallProgressEvent();
    ~CUpdateUninstallProgressEvent() override;
    Q_DISABLE_COPY(CUpdateUninstallProgressEvent)

    int value = 0;
};
