// The window contract between the application and its windows.
#pragma once

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <cstdint>

// WM_USER + 100: a second instance asks the running window to come to the front.
constexpr unsigned int WM_ACTIVATE_INSTANCE = 0x0400 + 100;
// The top band of a frameless window, in pixels, that acts as its caption bar.
constexpr int WINDOW_CAPTION_BAND = 60;
// A frameless window's visible area and the transparent margin around it that
// holds its drop shadow, in pixels; the message box lies over the visible area.
constexpr int kWindowVisibleWidth = 770;
constexpr int kWindowVisibleHeight = 440;
constexpr int kWindowShadowMargin = 10;
// COPYDATASTRUCT::dwData of the progress message, whose data is one 32-bit
// signed percentage.
constexpr unsigned long COPYDATA_PROGRESS = 1;

// What the application and the NSIS exports ask of whichever window is open
// (one at a time, created by CLauncherApp::showWindow without a parent and
// kept until the process ends), and the window messages that both frameless
// windows answer alike (nativeEvent):
// - WM_NCHITTEST: the top WINDOW_CAPTION_BAND pixels drag the window, except
//   over a button;
// - WM_SYSCOMMAND with SC_CLOSE (Alt+F4, the taskbar's close): the window's
//   close handler, onCloseButtonClicked;
// - WM_ACTIVATE_INSTANCE: bringToFront;
// - WM_COPYDATA in the COPYDATA_PROGRESS form: onCopyDataProgress, which only
//   the install window takes up; the message stays unhandled.
// A close event that the handler did not ask for (a window manager's Alt+F4
// or title-bar close, a session that ends, anyone's close()) takes the same
// way as SC_CLOSE: Qt does not close the window, the handler decides by the
// page shown whether and how it closes, and closes it with closeFromHandler().
// While a box of the window asks a question, such a close is ignored.
// Work done elsewhere reaches the window only as the events of
// WindowEvents.h.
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
    // above every other window without keeping it on top; an unattended
    // window stays hidden.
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

    // The window's close handler (its close button, SC_CLOSE, a close
    // event): each window decides by its page whether and how it closes, and
    // closes itself with closeFromHandler().
    virtual void onCloseButtonClicked() = 0;

    // An unattended window (the silent update's hidden one) has nobody at the
    // screen: it stays hidden, and each of its message boxes takes its first
    // answer at once instead of waiting (CMsgBox::exec).
    void setUnattended(bool unattended) { unattended_ = unattended; }
    bool isUnattended() const { return unattended_; }

    // Raises `progress` to `value` unless it already holds as much: the stored
    // value never falls, also when another thread stores at the same time.
    // True when `value` was stored.
    static bool raiseProgress(std::atomic<int>& progress, int value);

protected:
    // For initUI: makes this a frameless window of the visible size with the
    // shadow margin around it, transparent there, with the launcher's icon
    // and style sheet, and `central` (a new child) its central widget, whose
    // drop shadow fills the margin.
    void initShadowedFrame(QWidget* central);

    // The window messages above; any other message, and any event type other
    // than "windows_generic_MSG", goes to QWidget::nativeEvent.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    // A close event that closeFromHandler() did not ask for goes to the close
    // handler (see the class comment).
    void closeEvent(QCloseEvent* event) override;
    // The close handler's own close: the window closes (close()), without
    // asking the handler again.
    void closeFromHandler();

    // A percentage that another process sent as COPYDATA_PROGRESS (dwData 1,
    // four bytes of data), as sent: not range-checked. Ignored by default.
    virtual void onCopyDataProgress(int32_t value);

private:
    // Whether the cursor lies in the caption band but not over a button.
    bool isInCaptionBand() const;

    bool unattended_ = false;       // nobody at the screen (GUI thread)
    bool closing_ = false;          // closeFromHandler() is closing the window
    bool closedByHandler_ = false;  // the close handler called closeFromHandler()
};
