/*
 * Builds the three base event classes of the installer's analytics. Each constructor passes
 * category and action to INAction and stores its family's fields. Each to_json writes those fields
 * and then hands the same object to INAction's to_json for the shared part. The leaf templates in
 * the header only fix category and action and do not override toJson, so every leaf's family
 * fields are written by these three overloads.
 */
#include "trackmgr/TrackEvents.h"

#include <utility>

#include "json/JsonUtils.h"

// Parameters are taken by value and moved into members. The header templates pass the fixed name
// constants, which become std::string here.
CTrackLauncherInstallBase::CTrackLauncherInstallBase(std::string dest_app_version,
                                                     int64_t dest_app_version_code,
                                                     std::string source, int32_t package_type,
                                                     std::string category, std::string action)
    : INAction(std::move(category), std::move(action)),
      dest_app_version(std::move(dest_app_version)),
      dest_app_version_code(dest_app_version_code),
      source(std::move(source)),
      package_type(package_type) {}

CTrackLauncherInstallBase::~CTrackLauncherInstallBase() = default;

json CTrackLauncherInstallBase::toJson() const { return model_to_json_value(*this); }

void to_json(json& out, const CTrackLauncherInstallBase& event) {
    out["dest_app_version"] = event.dest_app_version;
    out["dest_app_version_code"] = event.dest_app_version_code;
    out["source"] = event.source;
    out["package_type"] = event.package_type;
    // The cast picks INAction's overload instead of recursing into this one, and passes the same
    // object so the base part lands beside the fields above.
    to_json(out, static_cast<const PRX_TRACK_DELEGATE::INAction&>(event));
}

// Same shape as the install base, except update_source is an int32_t, so it serializes as a JSON
// number where the install event's source is a string.
CTrackLauncherUpdateBase::CTrackLauncherUpdateBase(std::string dest_app_version,
                                                   int64_t dest_app_version_code,
                                                   int32_t update_source, int32_t package_type,
                                                   std::string category, std::string action)
    : INAction(std::move(category), std::move(action)),
      dest_app_version(std::move(dest_app_version)),
      dest_app_version_code(dest_app_version_code),
      update_source(update_source),
      package_type(package_type) {}

CTrackLauncherUpdateBase::~CTrackLauncherUpdateBase() = default;

json CTrackLauncherUpdateBase::toJson() const { return model_to_json_value(*this); }

void to_json(json& out, const CTrackLauncherUpdateBase& event) {
    out["dest_app_version"] = event.dest_app_version;
    out["dest_app_version_code"] = event.dest_app_version_code;
    out["update_source"] = event.update_source;
    out["package_type"] = event.package_type;
    to_json(out, static_cast<const PRX_TRACK_DELEGATE::INAction&>(event));
}

CTrackLauncherUinstallBase::CTrackLauncherUinstallBase(int64_t del_user_info, int64_t del_game_data,
                                                       std::string category, std::string action)
    : INAction(std::move(category), std::move(action)),
      del_user_info(del_user_info),
      del_game_data(del_game_data) {}

CTrackLauncherUinstallBase::~CTrackLauncherUinstallBase() = default;

json CTrackLauncherUinstallBase::toJson() const { return model_to_json_value(*this); }

// Uninstall events carry no version or package fields, only the two deletion flags plus the
// INAction part.
void to_json(json& out, const CTrackLauncherUinstallBase& event) {
    out["del_user_info"] = event.del_user_info;
    out["del_game_data"] = event.del_game_data;
    to_json(out, static_cast<const PRX_TRACK_DELEGATE::INAction&>(event));
}
