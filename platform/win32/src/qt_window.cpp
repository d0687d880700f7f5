// Qt windows as machine windows: registration and message delivery.
#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QWindow>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

#include "standin/qtwindows.h"
#include "window_p.h"

namespace standin {

namespace {

// The stand-in may be linked into more than one module of a process (the
// host program and the plug-in), each copy with its own tables, while Qt is
// shared: these properties let the copies agree on one registrar per
// application and one HWND per window.
constexpr char kHwndProperty[] = "halvorinHwnd";                  // on a QWindow
constexpr char kRegistrarProperty[] = "halvorinWindowRegistrar";  // on the application

// Windows calls a window hung when its thread has not taken a message for
// this long.
constexpr auto kHungAfter = std::chrono::seconds(5);

// Calls the window's nativeEvent with the message; GUI thread only. The
// COPYDATASTRUCT and its data live for the time of the call.
LRESULT DeliverToQtWindow(QWindow* window, uint32_t hwnd, const ReceivedMessage& message) {
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd));
    msg.message = message.message;
    msg.wParam = static_cast<WPARAM>(message.wParam);
    msg.lParam = static_cast<LPARAM>(message.lParam);
    msg.time = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    const QPoint cursor = QCursor::pos();
    msg.pt.x = cursor.x();
    msg.pt.y = cursor.y();
    std::vector<char> data(message.copyData.begin(), message.copyData.end());
    COPYDATASTRUCT copyData{};
    if (message.hasCopyData) {
        copyData.dwData = static_cast<ULONG_PTR>(message.copyDataTag);
        copyData.cbData = static_cast<DWORD>(data.size());
        copyData.lpData = data.empty() ? nullptr : data.data();
        msg.lParam = reinterpret_cast<LPARAM>(&copyData);
    }
    long result = 0;
    const bool handled = QWindowSystemInterface::handleNativeEvent(
        window, QByteArrayLiteral("windows_generic_MSG"), &msg, &result);
    // Unhandled messages get what the default window procedure gives them.
    return handled ? static_cast<LRESULT>(result) : 0;
}

// The machine side of one Qt window. Messages from receiver threads are
// queued to the GUI thread through `context`, an object living there.
class QtWindowTarget : public LocalWindow, public std::enable_shared_from_this<QtWindowTarget> {
public:
    QtWindowTarget(QWindow* window, QObject* context)
        : window_(window), context_(context), guiThread_(context->thread()) {}

    void setHwnd(uint32_t hwnd) { hwnd_ = hwnd; }

    // GUI thread: the window or its native window is going; nothing more is
    // queued from now on.
    void detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = nullptr;
        window_ = nullptr;
    }

    void receive(ReceivedMessage message, ReplyFunction reply) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (context_ == nullptr) {
            return;  // dropping `reply` fails the send as for a vanished window
        }
        pending_.push_back(std::chrono::steady_clock::now());
        auto self = shared_from_this();
        QMetaObject::invokeMethod(
            context_,
            [self, message = std::move(message), reply = std::move(reply)] {
                self->deliverQueued(message, reply);
            },
            Qt::QueuedConnection);
    }

    bool isOwnThread() const override { return QThread::currentThread() == guiThread_; }

    LRESULT deliverNow(const ReceivedMessage& message) override {
        return window_ ? DeliverToQtWindow(window_, hwnd_, message) : 0;
    }

    bool isHung() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !pending_.empty() &&
               std::chrono::steady_clock::now() - pending_.front() > kHungAfter;
    }

    bool isMinimized(bool& minimized) override {
        return onGuiThread([&](QWindow* window) {
            minimized = (window->windowStates() & Qt::WindowMinimized) != 0;
        });
    }

    bool show(int command, bool& wasVisible) override {
        return onGuiThread([&](QWindow* window) {
            wasVisible = window->isVisible();
            switch (command) {
                case SW_HIDE:
                    window->hide();
                    break;
                case SW_SHOWNORMAL:
                case SW_RESTORE:
                    window->showNormal();
                    break;
                case SW_SHOWMINIMIZED:
                case SW_MINIMIZE:
                    window->showMinimized();
                    break;
                default:  // SW_SHOW and the other showing commands keep the state
                    window->setVisible(true);
                    break;
            }
        });
    }

    // Sizes and positions are Qt's; the z-order moves to the top for every
    // insert-after value but HWND_BOTTOM (topmost is not kept).
    bool setPosition(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override {
        return onGuiThread([&](QWindow* window) {
            if (!(flags & SWP_NOMOVE)) {
                window->setFramePosition(QPoint(x, y));
            }
            if (!(flags & SWP_NOSIZE)) {
                window->resize(cx, cy);
            }
            if (flags & SWP_SHOWWINDOW) {
                window->setVisible(true);
            }
            if (flags & SWP_HIDEWINDOW) {
                window->setVisible(false);
            }
            if (!(flags & SWP_NOZORDER)) {
                if (insertAfter == HWND_BOTTOM) {
                    window->lower();
                } else {
                    window->raise();
                }
            }
            if (!(flags & SWP_NOACTIVATE) && window->isVisible()) {
                window->requestActivate();
            }
        });
    }

private:
    void deliverQueued(const ReceivedMessage& message, const ReplyFunction& reply) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_.empty()) {
                pending_.pop_front();
            }
        }
        if (!window_) {
            return;  // the window went: the sender fails
        }
        const LRESULT result = DeliverToQtWindow(window_, hwnd_, message);
        if (reply) {
            reply(result);
        }
    }

    // Runs `action` with the window on the GUI thread; from another thread the
    // caller waits, as a Windows call on another thread's window does.
    template <class Action>
    bool onGuiThread(Action action) {
        bool done = false;
        auto run = [&] {
            if (window_) {
                action(window_.data());
                done = true;
            }
        };
        if (isOwnThread()) {
            run();
            return done;
        }
        QObject* context = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            context = context_;
        }
        if (context == nullptr) {
            return false;
        }
        // The promise breaks when the queued call is dropped unrun (the
        // application went), which ends the wait too.
        auto finished = std::make_shared<std::promise<void>>();
        std::future<void> waited = finished->get_future();
        QMetaObject::invokeMethod(
            context,
            [run, finished = std::move(finished)] {
                run();
                finished->set_value();
            },
            Qt::QueuedConnection);
        try {
            waited.get();
        } catch (const std::future_error&) {
            return false;
        }
        return done;
    }

    QPointer<QWindow> window_;  // GUI thread only
    uint32_t hwnd_ = 0;
    mutable std::mutex mutex_;
    QObject* context_;  // guarded by mutex_
    QThread* const guiThread_;
    // When each message still waiting for the GUI thread was queued.
    std::deque<std::chrono::steady_clock::time_point> pending_;  // guarded by mutex_
};

// Watches the application's windows and keeps their machine entries; lives
// on the GUI thread as a child of the application.
class QtWindowRegistrar : public QObject {
    Q_DISABLE_COPY(QtWindowRegistrar)

public:
    explicit QtWindowRegistrar(QObject* parent) : QObject(parent) {}

    ~QtWindowRegistrar() override {
        const auto windows = registered_.keys();
        for (QWindow* window : windows) {
            unregisterWindow(window, true);
        }
    }

    // The window's HWND, registering it first when needed; 0 when it cannot be.
    uint32_t registerWindow(QWindow* window) {
        const auto it = registered_.constFind(window);
        if (it != registered_.constEnd()) {
            return it->hwnd;
        }
        const QVariant known = window->property(kHwndProperty);
        if (known.isValid()) {
            return known.toUInt();
        }
        Receiver* receiver = SharedReceiver();
        if (receiver == nullptr) {
            return 0;
        }
        auto target = std::make_shared<QtWindowTarget>(window, this);
        const uint32_t hwnd =
            RegisterLocalWindow(target, kQtWindowClass, window->title().toStdString(), *receiver);
        if (hwnd == 0) {
            return 0;
        }
        target->setHwnd(hwnd);
        Registration registration;
        registration.hwnd = hwnd;
        registration.target = target;
        registration.titleChanged = connect(
            window, &QWindow::windowTitleChanged, this,
            [hwnd](const QString& title) { SetLocalWindowTitle(hwnd, title.toStdString()); });
        registration.destroyed = connect(window, &QObject::destroyed, this,
                                         [this, window] { unregisterWindow(window, false); });
        registered_.insert(window, registration);
        window->setProperty(kHwndProperty, hwnd);
        return hwnd;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::PlatformSurface || !watched->isWindowType()) {
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        switch (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()) {
            case QPlatformSurfaceEvent::SurfaceCreated:
                if (isMachineWindow(window)) {
                    registerWindow(window);
                }
                break;
            case QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed:
                unregisterWindow(window, true);
                break;
        }
        return false;
    }

private:
    struct Registration {
        uint32_t hwnd = 0;
        std::shared_ptr<QtWindowTarget> target;
        QMetaObject::Connection titleChanged;
        QMetaObject::Connection destroyed;
    };

    static bool isMachineWindow(QWindow* window) {
        if (!window->isTopLevel()) {
            return false;
        }
        switch (window->type()) {
            case Qt::Popup:
            case Qt::ToolTip:
            case Qt::Desktop:
            case Qt::ForeignWindow:
                return false;
            default:
                return true;
        }
    }

    // `alive`: false when called from the window's destroyed signal.
    void unregisterWindow(QWindow* window, bool alive) {
        const auto it = registered_.find(window);
        if (it == registered_.end()) {
            return;
        }
        disconnect(it->titleChanged);
        disconnect(it->destroyed);
        if (alive) {
            window->setProperty(kHwndProperty, QVariant());
        }
        it->target->detach();
        UnregisterLocalWindow(it->hwnd);
        registered_.erase(it);
    }

    QHash<QWindow*, Registration> registered_;
};

QPointer<QtWindowRegistrar>& Registrar() {
    static QPointer<QtWindowRegistrar> registrar;
    return registrar;
}

QtWindowRegistrar* EnsureRegistrar() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return nullptr;
    }
    if (!Registrar()) {
        Registrar() = new QtWindowRegistrar(app);
        // Only the first copy watches the windows; the others register only
        // the windows they are asked for.
        if (!app->property(kRegistrarProperty).toBool()) {
            app->setProperty(kRegistrarProperty, true);
            app->installEventFilter(Registrar());
        }
    }
    return Registrar();
}

}  // namespace

HWND WindowHandleOf(QWindow* window) {
    QtWindowRegistrar* registrar = EnsureRegistrar();
    if (window == nullptr || registrar == nullptr) {
        return nullptr;
    }
    if (window->handle() == nullptr) {
        window->create();
    }
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(registrar->registerWindow(window)));
}

}  // namespace standin

namespace {
void InstallWindowRegistrar() { standin::EnsureRegistrar(); }
}  // namespace

// Runs at every QCoreApplication construction (at once when the application
// already exists as this code is loaded).
Q_COREAPP_STARTUP_FUNCTION(InstallWindowRegistrar)

// Referenced by the link options of halvorin::win32_qt, so that every program
// that links the target keeps this file, and with it the start-up function.
extern "C" void halvorin_win32_qt_anchor() {}
