// Shared set-up of the install service and install window tests: the
// product's values and the options of a run, the installed copy in the
// registry, a window that records what the service posts to it, and the GUI
// thread's events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "LauncherApp.h"
#include "RecordedEvent.h"
#include "WindowEvents.h"
#include "datamgr/LauncherInitMgr.h"
#include "halvorin_test/Wait.h"
#include "pulib/Registry.h"
#include "pulib/SystemUtil.h"
#include "windows.h"

namespace install_test {

inline const QString kAppName = QStringLiteral("Cindrath Launcher");
inline const char kChannel[] = "cindrath_pc";
inline const std::wstring kInstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TQR_cindrath_pc_is1";
inline const std::wstring kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const std::wstring kChannelKey = L"SOFTWARE\\Microsoft\\orsand\\cindrath_pc";

// The product's values and the options of a run of `type` (OptionsType)
// whose per-user folder is `root`.
inline std::shared_ptr<tagOptions> ConfigureRun(int32_t type, const std::filesystem::path& root) {
    auto& init = CLauncherInitMgr::getInstance();
    init.channel_name = kChannel;
    init.app_name = kAppName.toStdString();
    init.user_agreement = "https://www.example.com/terms";
    init.privacy_agreement = "https://www.example.com/privacy";
    init.region = "cn";  // the configured agreement addresses, whatever the country
    auto options = CLauncherApp::instance().getOptions();
    options->type = type;
    options->versionCode = 1002;
    options->rootDir = QString::fromStdString(root.string());
    options->dataDir = options->rootDir + QStringLiteral("/data");
    return options;
}

// The default install folder of a fresh install on this machine.
inline QString DefaultInstallPath() {
    return QString::fromStdWString(PULIB::GetProgramFiles64Dir()) + QStringLiteral("/") + kAppName;
}

inline void SetString(HKEY root, const std::wstring& key, const std::wstring& name,
                      const std::wstring& value) {
    PULIB::CRegistry registry;
    registry.SetRootKey(root);
    ASSERT_EQ(registry.SetValue(key, name, value, REG_SZ, KEY_WOW64_64KEY), ERROR_SUCCESS);
}

inline void SetDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(opened, name.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&value), sizeof(value)),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

// A string value in the 64-bit view; `found` tells whether it exists.
inline std::wstring GetString(HKEY root, const std::wstring& key, const std::wstring& name,
                              bool* found = nullptr) {
    PULIB::CRegistry registry;
    registry.SetRootKey(root);
    std::wstring value;
    DWORD type = 0;
    const LONG result = registry.GetStringValue(key, name, value, type, KEY_READ | KEY_WOW64_64KEY);
    if (found != nullptr) {
        *found = result == ERROR_SUCCESS;
    }
    return value;
}

using Posted = halvorin_app_test::RecordedEvent;

// A window of the contract that keeps every window event posted to it.
class RecordingWindow : public IBaseWindow {
public:
    RecordingWindow() { initUI(); }
    void initUI() override {}
    void onCloseButtonClicked() override {}

    std::vector<Posted> events;

    // Whether an event of the type arrived (after running the posted events).
    bool received(int type) {
        QCoreApplication::sendPostedEvents(this, 0);
        for (const Posted& event : events) {
            if (event.type == type) {
                return true;
            }
        }
        return false;
    }
    std::vector<int> types() const {
        std::vector<int> result;
        for (const Posted& event : events) {
            result.push_back(event.type);
        }
        return result;
    }

protected:
    void customEvent(QEvent* event) override {
        events.push_back(halvorin_app_test::Record(*event));
    }
};

// Runs the GUI thread's events until the condition holds; false when the
// deadline passed first.
inline bool RunEventsUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return halvorin_test::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return condition();
        },
        timeout);
}

}  // namespace install_test
