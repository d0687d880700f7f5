// The test-side window: a plain Qt window that records every native message
// it receives through nativeEvent, as the product's windows receive them.
//
// It answers WM_COPYDATA carrying one 32-bit value v with v + 1 (handled) and
// takes WM_USER + 100 as handled with 0; every other message is left
// unhandled.
#pragma once

#include <QByteArray>
#include <QThread>
#include <QWidget>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace win32_test {

struct NativeRecord {
    QByteArray eventType;
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool hasCopyData = false;
    ULONG_PTR copyDataTag = 0;
    std::string copyData;
    QThread* thread = nullptr;
};

class RecordingWindow : public QWidget {
public:
    // Called on the GUI thread after each record is taken.
    std::function<void(const NativeRecord&)> onRecord;

    const std::vector<NativeRecord>& records() const { return records_; }

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override {
        NativeRecord record;
        record.eventType = eventType;
        record.thread = QThread::currentThread();
        bool handled = false;
        if (eventType == "windows_generic_MSG") {
            const auto* msg = static_cast<const MSG*>(message);
            record.hwnd = msg->hwnd;
            record.message = msg->message;
            record.wParam = msg->wParam;
            record.lParam = msg->lParam;
            if (msg->message == WM_COPYDATA && msg->lParam != 0) {
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(msg->lParam);
                record.hasCopyData = true;
                record.copyDataTag = data->dwData;
                if (data->lpData != nullptr) {
                    record.copyData.assign(static_cast<const char*>(data->lpData), data->cbData);
                }
                if (data->cbData == 4 && data->lpData != nullptr) {
                    int32_t value = 0;
                    std::memcpy(&value, data->lpData, sizeof(value));
                    *result = value + 1;
                    handled = true;
                }
            } else if (msg->message == WM_USER + 100) {
                *result = 0;
                handled = true;
            }
        }
        records_.push_back(record);
        if (onRecord) {
            onRecord(records_.back());
        }
        return handled || QWidget::nativeEvent(eventType, message, result);
    }

private:
    std::vector<NativeRecord> records_;
};

}  // namespace win32_test
