// The other process of the cross-process tests. Modes:
//   win32_peer mutex <name>    creates the named mutex owned and prints
//                              "mutex <last error>"
//   win32_peer caller <title>  opens a caller window that journals to "peer"
//                              and prints "caller <hwnd>"
//   win32_peer window <title>  shows a recording Qt window whose messages go
//                              to the journal "peer" and prints "window <hwnd>"
// Each mode then runs until its standard input closes.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "RecordingWindow.h"
#include "standin/machine.h"
#include "standin/qtwindows.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

void WaitForInputEnd() {
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
    }
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void PrintReady(const char* mode, uintptr_t value) {
    std::printf("%s %" PRIuPTR "\n", mode, value);
    std::fflush(stdout);
}

std::string DescribeRecord(const win32_test::NativeRecord& record) {
    standin::ReceivedMessage message;
    message.message = record.message;
    message.wParam = record.wParam;
    message.lParam = record.lParam;
    message.hasCopyData = record.hasCopyData;
    message.copyDataTag = record.copyDataTag;
    message.copyData = record.copyData;
    // A window cannot tell a sent message from a posted one: leave that out.
    const std::string described = standin::DescribeMessage(message);
    return std::string(record.eventType.constData()) +
           " hwnd=" + std::to_string(reinterpret_cast<uintptr_t>(record.hwnd)) + " " +
           described.substr(described.find(' ') + 1);
}

int RunWindow(int argc, char** argv, const std::string& title) {
    QApplication app(argc, argv);
    win32_test::RecordingWindow window;
    window.onRecord = [](const win32_test::NativeRecord& record) {
        standin::AppendJournal("peer", DescribeRecord(record));
    };
    window.setWindowTitle(QString::fromStdString(title));
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    PrintReady("window", reinterpret_cast<uintptr_t>(standin::WindowHandleOfWidget(&window)));
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: win32_peer mutex|caller|window <name>\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string name = argv[2];
    if (mode == "mutex") {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(name).c_str());
        PrintReady("mutex", mutex ? GetLastError() : 0xFFFFFFFFu);
        WaitForInputEnd();
        CloseHandle(mutex);
        return 0;
    }
    if (mode == "caller") {
        standin::CallerWindow::Options options;
        options.title = name;
        options.journal = "peer";
        standin::CallerWindow window(options);
        PrintReady("caller", reinterpret_cast<uintptr_t>(window.hwnd()));
        WaitForInputEnd();
        return 0;
    }
    if (mode == "window") {
        return RunWindow(argc, argv, name);
    }
    std::fprintf(stderr, "win32_peer: unknown mode %s\n", mode.c_str());
    return 2;
}
