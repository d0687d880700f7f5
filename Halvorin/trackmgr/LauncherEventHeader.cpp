/*
 * Converts the launcher event header to and from JSON under seven fixed key names, and maps an
 * installer region code onto sdk_region.
 */
#include "trackmgr/LauncherEventHeader.h"

#include "json/JsonUtils.h"

namespace PRX_TRACK_DELEGATE {

LauncherEventHeader::~LauncherEventHeader() = default;

json LauncherEventHeader::toJson() const { return model_to_json_value(*this); }

// Each key is read on its own, so a partial object changes only the keys it carries. The true
// result never signals a missing key.
bool LauncherEventHeader::fromJson(const json& value) {
    n11::ReadMember(value, "channel_name", channel_name);
    n11::ReadMember(value, "app_version", app_version);
    n11::ReadMember(value, "app_version_code", app_version_code);
    n11::ReadMember(value, "app_phase", app_phase);
    n11::ReadMember(value, "sdk_region", sdk_region);
    n11::ReadMember(value, "gid", gid);
    n11::ReadMember(value, "orsand_id", orsand_id);
    return true;
}

void LauncherEventHeader::setSdkRegion(const std::string& region) {
    if (region == "cn") {
        sdk_region = "orsand_official";
    } else if (region == "global") {
        sdk_region = "orsand_global";
    } else if (region == "cindrath") {
        sdk_region = "cindrath";
    }
}

// These keys must match the ones fromJson reads so a header survives a round trip. Renaming a key
// on one side only drops that field when it is read back.
void to_json(json& out, const LauncherEventHeader& header) {
    out["channel_name"] = header.channel_name;
    out["app_version"] = header.app_version;
    out["app_version_code"] = header.app_version_code;
    out["app_phase"] = header.app_phase;
    out["sdk_region"] = header.sdk_region;
    out["gid"] = header.gid;
    out["orsand_id"] = header.orsand_id;
}

}  // namespace PRX_TRACK_DELEGATE
