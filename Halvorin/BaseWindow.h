// The window contract between the application and its windows.
#pragma once

#include <QMainWindow>
#include <QString>

// WM_USER + 100: a second instance asks the running window to come to the front.
constexpr unsigned int WM_ACTIVATE_INSTANCE = 0x0400 + 100;
// The top band of a frameless window, in pixels, that acts as its caption bar.
constexpr int WINDOW_CAPTION_BAND = 60;
// COPYDATASTRUCT::dwData of the progress message, whose data is one 32-bit
// signed percentage.
constexpr unsigned long COPYDATA_PROGRESS = 1;

// What the application and the NSIS exports ask of whichever window is open
// (one at a time, created by CLauncherApp::showWindow without a parent and
// kept until the process ends). It also gives every window the caption band:
// the top WINDOW_CAPTION_BAND pixels of the frameless window drag it, except
// over a button.
//
// Threads: the GUI thread, except the exports that the script calls from
// "nsisUninstallEvent", which run on a worker of the application pool; a
// window's overrides of setProgressValue and getInstallPath must then touch
// only state that is safe from there.
class IBaseWindow : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY(IBaseWindow)

public:
    explicit IBaseWindow(QWidget* parent = nullptr);
    ~IBaseWindow() override;

    // Shows the window when hidden, restores it when minimised and raises it
    // above every other window without keeping it on top.
    virtual void bringToFront();
    // The install progress that the script reports (NsSetProgressValue).
    virtual void setProgressValue(int value);
    // The install path the user chose (NsGetInstallPath); empty by default.
    virtual QString getInstallPath();
    // Whether an installed copy is being updated (NsIsUpdateLauncher).
    virtual bool isUpdateLauncher();
    // The script finished the install (NsNotifyInstallFinish).
    virtual void notifyInstallFinish();
    // The parent for the window's dialogs; null by default.
    virtual QWidget* getCentralWidget();
    // Builds the window's widgets; called once by the window's own constructor.
    virtual void initUI() = 0;

protected:
    // WM_NCHITTEST in the caption band (not over a button) answers HTCAPTION;
    // everything else goes to QWidget::nativeEvent.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
};
