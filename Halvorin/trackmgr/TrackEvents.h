// The installer's analytics events: install, launcher update and uninstall.
//
// Each leaf class fixes its category and action; its constructor takes only
// the values that vary. Build one with std::make_shared where the step
// happens and hand it to CTrackMgr::sendEvent.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

#include "TrackLib/INAction.h"

// The launcher's install events ("revudovide_install").
class CTrackLauncherInstallBase : public PRX_TRACK_DELEGATE::INAction {
public:
    CTrackLauncherInstallBase(std::string dest_app_version, int64_t dest_app_version_code,
                              std::string source, int32_t package_type, std::string category,
                              std::string action);
    ~CTrackLauncherInstallBase() override;
    [[nodiscard]] nlohmann::json toJson() const override;

    std::string dest_app_version;
    int64_t dest_app_version_code;
    std::string source;
    int32_t package_type;
};

// The launcher's update events ("revudovide_update"). Unlike the install
// events, the source is a number: the install mode.
class CTrackLauncherUpdateBase : public PRX_TRACK_DELEGATE::INAction {
public:
    CTrackLauncherUpdateBase(std::string dest_app_version, int64_t dest_app_version_code,
                             int32_t update_source, int32_t package_type, std::string category,
                             std::string action);
    ~CTrackLauncherUpdateBase() override;
    [[nodiscard]] nlohmann::json toJson() const override;

    std::string dest_app_version;
    int64_t dest_app_version_code;
    int32_t update_source;
    int32_t package_type;
};

// The uninstall events ("revudovide_uninstall"); the flags are 0 or 1.
class CTrackLauncherUinstallBase : public PRX_TRACK_DELEGATE::INAction {
public:
    CTrackLauncherUinstallBase(int64_t del_user_info, int64_t del_game_data, std::string category,
                               std::string action);
    ~CTrackLauncherUinstallBase() override;
    [[nodiscard]] nlohmann::json toJson() const override;

    int64_t del_user_info;
    int64_t del_game_data;
};

void to_json(nlohmann::json& out, const CTrackLauncherInstallBase& event);
void to_json(nlohmann::json& out, const CTrackLauncherUpdateBase& event);
void to_json(nlohmann::json& out, const CTrackLauncherUinstallBase& event);

// The fixed texts of the leaves.
namespace track_event_names {
inline constexpr char kInstall[] = "revudovide_install";
inline constexpr char kUpdate[] = "revudovide_update";
inline constexpr char kUninstall[] = "revudovide_uninstall";

inline constexpr char kPageInstall[] = "page_install";
inline constexpr char kClickInstallStart[] = "click_install_start";
inline constexpr char kCancelInstall[] = "cancel_install";
inline constexpr char kGetInstallResult[] = "get_install_result";
inline constexpr char kClickInstallOpen[] = "click_install_open";
inline constexpr char kPageUpdate[] = "page_update";
inline constexpr char kClickUpdateLauncher[] = "click_revudovide_update_launcher";
inline constexpr char kGetUpdateResult[] = "get_revudovide_update_result";
inline constexpr char kClickUpdateOpen[] = "click_revudovide_update_open";
inline constexpr char kPageUninstall[] = "page_uninstall";
inline constexpr char kClickUninstallStart[] = "click_uninstall_start";
inline constexpr char kUninstallCancel[] = "uninstall_cancel";
inline constexpr char kGetUninstallResult[] = "get_uninstall_result";
}  // namespace track_event_names

// The leaf constructors of each family, with the leaves' parameter order.
template <const char* Action>
class CTrackInstallEvent : public CTrackLauncherInstallBase {
public:
    CTrackInstallEvent(int64_t dest_app_version_code, int32_t package_type,
                       std::string dest_app_version, std::string source)
        : CTrackLauncherInstallBase(std::move(dest_app_version), dest_app_version_code,
                                    std::move(source), package_type, track_event_names::kInstall,
                                    Action) {}
};

template <const char* Action>
class CTrackUpdateEvent : public CTrackLauncherUpdateBase {
public:
    CTrackUpdateEvent(int64_t dest_app_version_code, int32_t update_source, int32_t package_type,
                      std::string dest_app_version)
        : CTrackLauncherUpdateBase(std::move(dest_app_version), dest_app_version_code,
                                   update_source, package_type, track_event_names::kUpdate,
                                   Action) {}
};

template <const char* Action>
class CTrackUninstallEvent : public CTrackLauncherUinstallBase {
public:
    CTrackUninstallEvent(int64_t del_user_info, int64_t del_game_data)
        : CTrackLauncherUinstallBase(del_user_info, del_game_data, track_event_names::kUninstall,
                                     Action) {}
};

// --- install ("revudovide_install") -----------------------------------------

// The install window is shown for a fresh install.
class CTrackInstallerShowPage : public CTrackInstallEvent<track_event_names::kPageInstall> {
public:
    using CTrackInstallEvent::CTrackInstallEvent;
};
// The install button starts a fresh install.
class CTrackInstallerStart : public CTrackInstallEvent<track_event_names::kClickInstallStart> {
public:
    using CTrackInstallEvent::CTrackInstallEvent;
};
// The window is closed from its main page (for an update too).
class CTrackInstallerCancel : public CTrackInstallEvent<track_event_names::kCancelInstall> {
public:
    using CTrackInstallEvent::CTrackInstallEvent;
};
// The shown progress reaches 100 % in a fresh install.
class CTrackInstallerFinish : public CTrackInstallEvent<track_event_names::kGetInstallResult> {
public:
    using CTrackInstallEvent::CTrackInstallEvent;
};
// The installed launcher was started; result and reason say how it went.
class CTrackInstallerOpen : public CTrackInstallEvent<track_event_names::kClickInstallOpen> {
public:
    using CTrackInstallEvent::CTrackInstallEvent;
};

// --- launcher update ("revudovide_update") ----------------------------------

class CTrackUpdaterShowPage : public CTrackUpdateEvent<track_event_names::kPageUpdate> {
public:
    using CTrackUpdateEvent::CTrackUpdateEvent;
};
class CTrackUpdaterStart : public CTrackUpdateEvent<track_event_names::kClickUpdateLauncher> {
public:
    using CTrackUpdateEvent::CTrackUpdateEvent;
};
class CTrackUpdaterFinish : public CTrackUpdateEvent<track_event_names::kGetUpdateResult> {
public:
    using CTrackUpdateEvent::CTrackUpdateEvent;
};
class CTrackUpdaterOpen : public CTrackUpdateEvent<track_event_names::kClickUpdateOpen> {
public:
    using CTrackUpdateEvent::CTrackUpdateEvent;
};

// --- uninstall ("revudovide_uninstall") -------------------------------------

class CTrackUninstallerShowPage : public CTrackUninstallEvent<track_event_names::kPageUninstall> {
public:
    using CTrackUninstallEvent::CTrackUninstallEvent;
};
class CTrackUninstallerStart
    : public CTrackUninstallEvent<track_event_names::kClickUninstallStart> {
public:
    using CTrackUninstallEvent::CTrackUninstallEvent;
};
class CTrackUninstallerCancel : public CTrackUninstallEvent<track_event_names::kUninstallCancel> {
public:
    using CTrackUninstallEvent::CTrackUninstallEvent;
};
class CTrackUninstallerFinish
    : public CTrackUninstallEvent<track_event_names::kGetUninstallResult> {
public:
    using CTrackUninstallEvent::CTrackUninstallEvent;
};
