// The user32 window functions over the machine's window entries.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "standin/machine.h"
#include "standin/text.h"
#include "window_p.h"
#include "windows.h"

namespace standin {

namespace {

// The lParam of a broadcast as the journal shows it: the text of a
// WM_SETTINGCHANGE ("Environment"), else the number.
std::string DescribeBroadcastParameter(UINT message, LPARAM lParam) {
    // For WM_SETTINGCHANGE, a nonzero lParam is read as a wide string pointer, so L"Environment"
    // is journaled as "Environment" in quotes; other messages, and a zero lParam, log the decimal
    // value.
    if (message == WM_SETTINGCHANGE && lParam != 0) {
        return "\"" + Utf8FromWide(reinterpret_cast<const wchar_t*>(lParam)) + "\"";
    }
    return std::to_string(static_cast<long long>(lParam));
}

// The message that SendMessageTimeoutW hands over: WM_COPYDATA's data is
// copied out of the sender's COPYDATASTRUCT. False for a structure whose data
// pointer is missing.
bool BuildMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool sent, ReceivedMessage& message) {
    message.sent = sent;
    message.message = msg;
    message.wParam = static_cast<uint64_t>(wParam);
    message.lParam = static_cast<int64_t>(lParam);
    message.senderPid = static_cast<uint32_t>(::getpid());
    // A WM_COPYDATA with lParam 0 passes through as an ordinary message, and no data is copied.
    if (msg != WM_COPYDATA || lParam == 0) {
        return true;
    }
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Zero bytes with a null pointer is accepted and copies nothing; only a nonzero size with no
    // data fails.
    if (data->cbData > 0 && data->lpData == nullptr) {
        return false;
    }
    message.hasCopyData = true;
    message.copyDataTag = static_cast<uint64_t>(data->dwData);
    if (data->cbData > 0) {
        message.copyData.assign(static_cast<const char*>(data->lpData), data->cbData);
    }
    return true;
}

void SetErrorFor(DeliveryStatus status) {
    switch (status) {
        // A delivered message leaves the last error untouched.
        case DeliveryStatus::DELIVERED:
            break;
        case DeliveryStatus::TIMED_OUT:
            SetLastError(ERROR_TIMEOUT);
            break;
        // An invalid window and a general failure report the same error.
        case DeliveryStatus::INVALID_WINDOW:
        case DeliveryStatus::FAILED:
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            break;
    }
}

// The local window behind an HWND for the window-state calls; sets the last
// error when there is none (unknown window, or one of another process).
std::shared_ptr<LocalWindow> WindowForStateCall(HWND hwnd) {
    const uint32_t number = HwndNumber(hwnd);
    std::shared_ptr<LocalWindow> window = FindLocalWindow(number);
    if (!window) {
        WindowEntry entry;
        // The two failures are told apart: a live entry owned by another process gives
        // ERROR_ACCESS_DENIED, and no live entry gives ERROR_INVALID_WINDOW_HANDLE; in both cases
        // the result is null.
        SetLastError(FindLiveWindowEntry(number, entry) ? ERROR_ACCESS_DENIED
                                                        : ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

}  // namespace

std::string DescribeMessage(const ReceivedMessage& message) {
    char head[128];
    // A sent WM_COPYDATA (0x004a) with wParam 5, dwData 7 and the bytes 0x01 0xAB becomes "sent
    // msg=0x004a wParam=5 dwData=7 data=01ab"; any other message prints lParam in decimal.
    std::snprintf(head, sizeof(head), "%s msg=0x%04x wParam=%" PRIu64,
                  message.sent ? "sent" : "posted", static_cast<unsigned>(message.message),
                  message.wParam);
    std::string line = head;
    if (message.hasCopyData) {
        line += " dwData=" + std::to_string(message.copyDataTag) +
                " data=" + HexFromBytes(message.copyData);
    } else {
        line += " lParam=" + std::to_string(message.lParam);
    }
    return line;
}

}  // namespace standin

extern "C" {

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    // A null class or title matches anything; given ones are compared as UTF-8 after ASCII
    // lowercasing, so "notepad" finds the class "Notepad".
    const bool anyClass = lpClassName == nullptr;
    const bool anyTitle = lpWindowName == nullptr;
    const std::string wantedClass =
        anyClass ? std::string() : standin::AsciiLower(standin::Utf8FromWide(lpClassName));
    const std::string wantedTitle =
        anyTitle ? std::string() : standin::AsciiLower(standin::Utf8FromWide(lpWindowName));
    uint32_t found = 0;
    for (const auto& [entry, alive] : standin::ReadWindowEntries()) {
        if (!alive) {
            // Its process ended without removing it.
            standin::RemoveStaleWindowEntry(entry);
            continue;
        }
        // Among the matches, the highest hwnd number wins: entries 3 and 7 with the same class
        // return 7; with no match, 0 is left and becomes a null HWND.
        if ((anyClass || standin::AsciiLower(entry.className) == wantedClass) &&
            (anyTitle || standin::AsciiLower(entry.title) == wantedTitle) && entry.hwnd > found) {
            // The newest window stands for the top of the z-order.
            found = entry.hwnd;
        }
    }
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(found));
}

BOOL WINAPI IsWindow(HWND hWnd) {
    standin::WindowEntry entry;
    // Only an entry whose process is still alive counts.
    return standin::FindLiveWindowEntry(standin::HwndNumber(hWnd), entry) ? TRUE : FALSE;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A broadcast is only written to the journal, never delivered, and always succeeds.
    if (hWnd == HWND_BROADCAST) {
        char line[160];
        std::snprintf(line, sizeof(line), "PostMessageW msg=0x%04x wParam=%" PRIu64 " lParam=",
                      static_cast<unsigned>(Msg), static_cast<uint64_t>(wParam));
        standin::AppendJournal(standin::kBroadcastJournal,
                               line + standin::DescribeBroadcastParameter(Msg, lParam));
        return TRUE;
    }
    // Its data lives in the sender's memory only for the time of a send.
    if (Msg == WM_COPYDATA) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    standin::WindowEntry entry;
    if (!standin::FindLiveWindowEntry(standin::HwndNumber(hWnd), entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    standin::ReceivedMessage message;
    // The result of BuildMessage is ignored because its only failure case, WM_COPYDATA, was
    // rejected above.
    standin::BuildMessage(Msg, wParam, lParam, false, message);
    LRESULT unused = 0;
    // A post passes flags 0 and timeout 0, and the result slot is discarded.
    const standin::DeliveryStatus status = standin::DeliverToEntry(entry, message, 0, 0, unused);
    standin::SetErrorFor(status);
    return status == standin::DeliveryStatus::DELIVERED ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult) {
    // As in PostMessageW, a broadcast goes only to the journal; *lpdwResult is set to 0 and the
    // call reports success.
    if (hWnd == HWND_BROADCAST) {
        char line[200];
        std::snprintf(line, sizeof(line),
                      "SendMessageTimeoutW msg=0x%04x wParam=%" PRIu64
                      " flags=0x%04x timeout=%u lParam=",
                      static_cast<unsigned>(Msg), static_cast<uint64_t>(wParam), fuFlags, uTimeout);
        standin::AppendJournal(standin::kBroadcastJournal,
                               line + standin::DescribeBroadcastParameter(Msg, lParam));
        if (lpdwResult) {
            *lpdwResult = 0;
        }
        return TRUE;
    }
    const uint32_t number = standin::HwndNumber(hWnd);
    standin::ReceivedMessage message;
    // A WM_COPYDATA whose data pointer is null with a nonzero size fails here, before any window
    // lookup.
    if (!standin::BuildMessage(Msg, wParam, lParam, true, message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::shared_ptr<standin::LocalWindow> local = standin::FindLocalWindow(number);
    // A local window owned by another thread, or no local window at all, falls through to delivery
    // through the machine's entry.
    if (local && local->isOwnThread()) {
        // A send from the window's own thread calls the window at once.
        const LRESULT result = local->deliverNow(message);
        if (lpdwResult) {
            *lpdwResult = static_cast<DWORD_PTR>(result);
        }
        return TRUE;
    }
    standin::WindowEntry entry;
    // Each failure returns 0 with the last error set and leaves *lpdwResult unwritten.
    if (!standin::FindLiveWindowEntry(number, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = 0;
    const standin::DeliveryStatus status =
        standin::DeliverToEntry(entry, message, fuFlags, uTimeout, result);
    if (status != standin::DeliveryStatus::DELIVERED) {
        standin::SetErrorFor(status);
        return 0;
    }
    if (lpdwResult) {
        *lpdwResult = static_cast<DWORD_PTR>(result);
    }
    return TRUE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    // TRUE only for a window of this process whose query succeeds and reports it minimized; a
    // failed query gives FALSE.
    const auto window = standin::WindowForStateCall(hWnd);
    bool minimized = false;
    return window && window->isMinimized(minimized) && minimized ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    const auto window = standin::WindowForStateCall(hWnd);
    bool wasVisible = false;
    // TRUE only when show succeeds and reports that the window was visible before; a failed show
    // also gives FALSE.
    return window && window->show(nCmdShow, wasVisible) && wasVisible ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    const auto window = standin::WindowForStateCall(hWnd);
    // WindowForStateCall has already set the last error.
    if (!window) {
        return FALSE;
    }
    // Any failure to reposition is reported as ERROR_ACCESS_DENIED, whatever its cause.
    if (!window->setPosition(hWndInsertAfter, X, Y, cx, cy, uFlags)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
