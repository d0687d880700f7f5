// The start-up parameters of the analytics library.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace PRX_TRACK_DELEGATE {

// What the installer's tracking manager hands to the track manager at
// start-up: environment, app version, region, gid, language, SDK hosts, the
// persistence folder and the install GUID (idfa). A plain record, filled once
// on the GUI thread.
class CommonEventExtraHeader {
public:
    CommonEventExtraHeader() = default;
    virtual ~CommonEventExtraHeader();
    CommonEventExtraHeader(const CommonEventExtraHeader&) = default;
    CommonEventExtraHeader& operator=(const CommonEventExtraHeader&) = default;

    // All 12 members in key order; "sdk_hosts" is an array of strings.
    [[nodiscard]] virtual nlohmann::json toJson() const;
    // Reads the members present and not null; always true. A member of
    // another type throws the JSON library's type error.
    virtual bool fromJson(const nlohmann::json& value);

    std::string sdk_env;
    std::string app_version;
    int64_t use_cindrath = 0;
    std::string user_agent;
    std::string sdk_region;
    std::string gid;
    std::string lang;
    std::string channel_id = "self-orsand-1";
    std::string sdk_host;
    std::vector<std::string> sdk_hosts;
    std::string persistentRootPath;
    std::string idfa;
};

void to_json(nlohmann::json& out, const CommonEventExtraHeader& header);

}  // namespace PRX_TRACK_DELEGATE
