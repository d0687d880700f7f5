// The stand-in machine's windows, seen from outside the Win32 names: the
// caller window that a test or the NSIS host opens, and what tests read.
//
// Every window of the machine has an entry in <machine>/windows (its HWND,
// process, class, title and the socket its messages go to); entries of
// processes that have ended are ignored. Qt windows register themselves
// (standin/qtwindows.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "winnt.h"

namespace standin {

// The class that Qt gives its top-level windows.
inline constexpr char kQtWindowClass[] = "Qt5152QWindowIcon";

// Journals (standin/machine.h) that the window stand-ins write.
inline constexpr char kBroadcastJournal[] = "broadcast";       // messages to HWND_BROADCAST
inline constexpr char kShellChangeJournal[] = "shell_change";  // SHChangeNotify calls

// A message as a window received it.
struct ReceivedMessage {
    bool sent = false;  // false: posted
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;  // for WM_COPYDATA the sender's pointer, meaningless here
    bool hasCopyData = false;
    uint64_t copyDataTag = 0;  // COPYDATASTRUCT::dwData
    std::string copyData;      // the cbData bytes that lpData pointed at
    uint32_t senderPid = 0;
};

// One line that describes a received message, as caller windows write it to
// their journal:
//   sent msg=0x004a wParam=7 dwData=1 data=2a000000   (WM_COPYDATA: its data in hex)
//   posted msg=0x0464 wParam=0 lParam=0
std::string DescribeMessage(const ReceivedMessage& message);

struct CallerWindowState;

// A window that is not a Qt window, such as the installer's own window whose
// handle the plug-in receives at start-up. It gets an HWND and a machine entry
// and receives on its own thread: it records every message and answers every
// send at once with its answer value, unless it is told never to answer (a
// hung window: the sender waits for its whole time-out).
//
// Thread-safe. The window goes when the object goes; a sender still waiting
// then fails.
class CallerWindow {
public:
    struct Options {
        std::string className = "#32770";  // the class of a dialog window
        std::string title;
        std::string journal;  // when set, every message is appended to this journal
    };

    explicit CallerWindow(const Options& options);
    CallerWindow();
    ~CallerWindow();
    CallerWindow(const CallerWindow&) = delete;
    CallerWindow& operator=(const CallerWindow&) = delete;

    // Null when the window could not be opened (the reason went to stderr).
    HWND hwnd() const;

    // --- for tests ---------------------------------------------------------
    // The result of the next sends (default 1, TRUE), or no answer at all.
    void setAnswerForTesting(int64_t result);
    void setNeverAnswerForTesting(bool never);
    // Every message received so far, oldest first.
    std::vector<ReceivedMessage> messagesForTesting() const;
    // Waits until at least `count` messages were received.
    bool waitForMessagesForTesting(size_t count, std::chrono::milliseconds timeout) const;

private:
    std::shared_ptr<CallerWindowState> state_;
};

// --- for tests -------------------------------------------------------------

// A window entry as the machine holds it.
struct WindowEntryForTesting {
    uint32_t hwnd = 0;
    uint32_t pid = 0;
    std::string className;  // UTF-8
    std::string title;      // UTF-8
    bool alive = false;     // its process still runs
};

// Every entry of the machine, stale ones included, by ascending HWND.
std::vector<WindowEntryForTesting> WindowEntriesForTesting();

}  // namespace standin
