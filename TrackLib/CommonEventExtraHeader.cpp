/*
 * Converts the start-up header to and from JSON. toJson hands the whole object to
 * model_to_json_value, to_json writes the twelve members, and fromJson reads them back with
 * n11::ReadMember under the same twelve keys, so the test's round trip rebuilds an equal header.
 */
#include "TrackLib/CommonEventExtraHeader.h"

#include "json/JsonUtils.h"

namespace PRX_TRACK_DELEGATE {

CommonEventExtraHeader::~CommonEventExtraHeader() = default;

json CommonEventExtraHeader::toJson() const { return model_to_json_value(*this); }

// A key that is absent leaves its field as it was, so channel_id keeps its default "self-orsand-1"
// unless the JSON names it.
bool CommonEventExtraHeader::fromJson(const json& value) {
    n11::ReadMember(value, "sdk_env", sdk_env);
    n11::ReadMember(value, "app_version", app_version);
    n11::ReadMember(value, "use_cindrath", use_cindrath);
    n11::ReadMember(value, "user_agent", user_agent);
    n11::ReadMember(value, "sdk_region", sdk_region);
    n11::ReadMember(value, "gid", gid);
    n11::ReadMember(value, "lang", lang);
    n11::ReadMember(value, "channel_id", channel_id);
    n11::ReadMember(value, "sdk_host", sdk_host);
    n11::ReadMember(value, "sdk_hosts", sdk_hosts);
    n11::ReadMember(value, "persistentRootPath", persistentRootPath);
    n11::ReadMember(value, "idfa", idfa);
    return true;
}

// The keys match fromJson's one for one; a key added to one list and not the other is lost on the
// round trip.
void to_json(json& out, const CommonEventExtraHeader& header) {
    out["sdk_env"] = header.sdk_env;
    out["app_version"] = header.app_version;
    out["use_cindrath"] = header.use_cindrath;
    out["user_agent"] = header.user_agent;
    out["sdk_region"] = header.sdk_region;
    out["gid"] = header.gid;
    out["lang"] = header.lang;
    out["channel_id"] = header.channel_id;
    out["sdk_host"] = header.sdk_host;
    out["sdk_hosts"] = header.sdk_hosts;
    out["persistentRootPath"] = header.persistentRootPath;
    out["idfa"] = header.idfa;
}

}  // namespace PRX_TRACK_DELEGATE
