// The machinery behind the window stand-ins.
//
// - Entries: every window has a file <machine>/windows/<hwnd>.window naming
//   its process (pid and start time, so a reused pid is not mistaken for it),
//   class, title and the Unix socket its messages go to.
// - Receivers: a receiver is a socket in the machine folder with a thread that
//   accepts one connection per message, reads the message and hands it to the
//   window of this process that it names. The Qt windows of a process share
//   one receiver; every caller window has its own.
// - Local windows: the process's own windows, by HWND, with the object that
//   takes their messages (LocalWindow).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "standin/windows.h"
#include "winuser.h"

namespace standin {

// Called with the window's result of a sent message. Called at most once, from
// any thread; dropping it unanswered ends the sender's wait as a failure, and
// keeping it leaves the sender waiting until its time-out.
using ReplyFunction = std::function<void(LRESULT)>;

// A window of this process that takes messages. Implementations are
// thread-safe.
class LocalWindow {
public:
    virtual ~LocalWindow() = default;

    // On a receiver thread: a message arrived. `reply` is null for posts.
    virtual void receive(ReceivedMessage message, ReplyFunction reply) = 0;

    // True when the calling thread is the one the window takes messages on; a
    // send from there is delivered at once by deliverNow (as Windows calls
    // the window procedure directly for a send from the window's own thread).
    virtual bool isOwnThread() const { return false; }
    virtual LRESULT deliverNow(const ReceivedMessage& message) { return 0; }

    // True when the window's thread has left a message waiting for longer than
    // Windows' hung-window limit (SMTO_ABORTIFHUNG).
    virtual bool isHung() const { return false; }

    // Window state, for windows that have one. False: not supported.
    virtual bool isMinimized(bool& minimized) { return false; }
    virtual bool show(int command, bool& wasVisible) { return false; }
    virtual bool setPosition(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return false;
    }
};

// A socket with its receive thread. Messages are handed to the local window
// they name; a message for a window this process no longer has is answered
// as for an invalid window.
class Receiver {
public:
    // Opens a new socket in `folder`; check isListening().
    explicit Receiver(const std::filesystem::path& folder);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool isListening() const;
    const std::string& socketPath() const { return socketPath_; }

private:
    void run();

    void handleConnection(int fd);

    std::string socketPath_;
    int listenFd_ = -1;
    int wakeFd_ = -1;  // an eventfd that ends run()
    std::thread thread_;
};

// The receiver that the Qt windows of this process share, opened on first use
// in the machine folder of that moment; null when it cannot be opened.
Receiver* SharedReceiver();

// Registers a window of this process: allocates its HWND and writes its
// entry. Returns 0 on failure (the reason went to stderr).
[[nodiscard]] uint32_t RegisterLocalWindow(std::shared_ptr<LocalWindow> window,
                                           const std::string& className, const std::string& title,
                                           const Receiver& receiver);
// Rewrites the entry's title.
void SetLocalWindowTitle(uint32_t hwnd, const std::string& title);
// Removes the window and its entry; messages for it fail from now on.
void UnregisterLocalWindow(uint32_t hwnd);
// The window of this process with that HWND, or null.
std::shared_ptr<LocalWindow> FindLocalWindow(uint32_t hwnd);

// The HWND as the machine numbers it: 0 for a value that no window can have.
uint32_t HwndNumber(HWND hwnd);

// A window's entry in the machine folder.
struct WindowEntry {
    uint32_t hwnd = 0;
    uint32_t pid = 0;
    uint64_t started = 0;   // the process's start time, in clock ticks after boot
    std::string className;  // UTF-8
    std::string title;      // UTF-8
    std::string socketPath;
};

// The entry of a window whose process still runs.
[[nodiscard]] bool FindLiveWindowEntry(uint32_t hwnd, WindowEntry& entry);
// Every entry of the current machine folder; `alive` tells which still live.
std::vector<std::pair<WindowEntry, bool>> ReadWindowEntries();
// Removes the entry of a window whose process has ended, with its socket.
void RemoveStaleWindowEntry(const WindowEntry& entry);

// How handing a message to a window went.
enum class DeliveryStatus {
    DELIVERED,       // posted, or sent and answered
    INVALID_WINDOW,  // no such window, or it went before it answered
    TIMED_OUT,       // no answer within the time-out, or the window is hung
    FAILED,          // the message could not be handed over (errno-level failure)
};

// Hands a message to the receiver of `entry`; for a send, waits for the answer
// until `timeoutMs` has passed.
[[nodiscard]] DeliveryStatus DeliverToEntry(const WindowEntry& entry,
                                            const ReceivedMessage& message, UINT smtoFlags,
                                            UINT timeoutMs, LRESULT& result);

}  // namespace standin
