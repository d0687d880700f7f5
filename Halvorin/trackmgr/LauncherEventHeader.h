// The launcher header merged into every analytics event of the installer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace PRX_TRACK_DELEGATE {

// Channel, launcher version, phase, region, gid and account id of the
// installer's analytics events. A plain record: the tracking manager fills
// it and copies it under its own lock.
class LauncherEventHeader {
public:
    LauncherEventHeader() = default;
    virtual ~LauncherEventHeader();
    LauncherEventHeader(const LauncherEventHeader&) = default;
    LauncherEventHeader& operator=(const LauncherEventHeader&) = default;

    // The 7 members in key order, "app_phase" to "sdk_region".
    [[nodiscard]] virtual nlohmann::json toJson() const;
    // Reads the members present and not null; always true. A member of
    // another type throws the JSON library's type error.
    virtual bool fromJson(const nlohmann::json& value);

    // The log-service region name of the installer's region code (exact
    // comparison): "cn" => "orsand_official", "global" => "orsand_global",
    // "cindrath" => "cindrath"; any other code leaves sdk_region as it is.
    void setSdkRegion(const std::string& region);

    std::string channel_name;
    std::string app_version = "-1";
    int64_t app_version_code = 0;
    std::string app_phase;
    std::string sdk_region;
    std::string gid;
    std::string orsand_id;
};

void to_json(nlohmann::json& out, const LauncherEventHeader& header);

}  // namespace PRX_TRACK_DELEGATE
