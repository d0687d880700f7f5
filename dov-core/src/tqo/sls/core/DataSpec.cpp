/*
 * Converts the reporting identity to and from JSON. The field names of each block are listed once,
 * in ForEachCommonField and ForEachTag. to_json visits a const block and writes every field, while
 * from_json visits a mutable block and reads each field with n11::ReadMember, so both directions
 * use the same names. DataSpec's own pair adds topic, source and the two switches, and nests the
 * blocks under "common" and "tags".
 */
#include "tqo/sls/core/DataSpec.h"

#include "json/JsonUtils.h"

namespace tqo {
namespace sls {

namespace {

// Calls visit(name, field) for every field of the block, in field order;
// Block may be const.
template <class Block, class Visit>
void ForEachCommonField(Block& c, Visit visit) {
    // The visitors take std::string, so a field added here must be a string or the conversions
    // stop compiling.
    visit("media_src", c.media_src);
    visit("os", c.os);
    visit("app_id", c.app_id);
    visit("open_id", c.open_id);
    visit("role_id", c.role_id);
    visit("server_id", c.server_id);
    visit("gm_openid", c.gm_openid);
    visit("env_id", c.env_id);
    visit("sdk_version", c.sdk_version);
    visit("net_type", c.net_type);
    visit("cpu_mode", c.cpu_mode);
    visit("android_id", c.android_id);
    visit("drm_id", c.drm_id);
}

// The tag list; the same rule holds: every field visited must be a string.
template <class Block, class Visit>
void ForEachTag(Block& t, Visit visit) {
    visit("app_version", t.app_version);
    visit("channel_id", t.channel_id);
    visit("cpu_core_number", t.cpu_core_number);
    visit("cpu_max_freq", t.cpu_max_freq);
    visit("density_dpi", t.density_dpi);
    visit("device_brand", t.device_brand);
    visit("device_abi", t.device_abi);
    visit("device_carrier", t.device_carrier);
    visit("device_memory", t.device_memory);
    visit("device_model", t.device_model);
    visit("device_name", t.device_name);
    visit("device_type", t.device_type);
    visit("game_id", t.game_id);
    visit("google_aid", t.google_aid);
    visit("idfa", t.idfa);
    visit("idfv", t.idfv);
    visit("imei", t.imei);
    visit("imsi", t.imsi);
    visit("language", t.language);
    visit("logger_sdk_version", t.logger_sdk_version);
    visit("mac_address", t.mac_address);
    visit("os_name", t.os_name);
    visit("os_type", t.os_type);
    visit("os_version", t.os_version);
    visit("package_name", t.package_name);
    visit("real_package_name", t.real_package_name);
    visit("real_idfa", t.real_idfa);
    visit("log_session_id", t.log_session_id);
}

// A block read into a fresh default one, which then replaces the target's.
template <class Block>
void ReadBlock(const json& in, const char* key, Block& block) {
    // Same rules as ReadMember: a non-object input or a missing or null block leaves the target as
    // it was.
    if (!in.is_object()) {
        return;
    }
    const auto it = in.find(key);
    if (it == in.end() || it->is_null()) {
        return;
    }
    // Because assignment comes only after from_json returns, a type error inside the block leaves
    // the whole target block unchanged. A key missing inside takes the default, such as os_type
    // "pc", not the old value.
    Block fresh;
    from_json(*it, fresh);
    block = fresh;
}

}  // namespace

void to_json(json& out, const DataSpecCommon& common) {
    ForEachCommonField(common,
                       [&out](const char* name, const std::string& field) { out[name] = field; });
}

void to_json(json& out, const DataSpecTags& tags) {
    ForEachTag(tags, [&out](const char* name, const std::string& field) { out[name] = field; });
}

void to_json(json& out, const DataSpec& spec) {
    out["topic"] = spec.topic;
    out["source"] = spec.source;
    // out["common"] creates the member, and the block's to_json fills it as an object.
    to_json(out["common"], spec.common);
    to_json(out["tags"], spec.tags);
    // The switches are ints, so they are written as numbers (1, not true).
    out["enable_log_report"] = spec.enable_log_report;
    out["enable_debug"] = spec.enable_debug;
}

void from_json(const json& in, DataSpecCommon& common) {
    ForEachCommonField(
        common, [&in](const char* name, std::string& field) { n11::ReadMember(in, name, field); });
}

void from_json(const json& in, DataSpecTags& tags) {
    ForEachTag(tags,
               [&in](const char* name, std::string& field) { n11::ReadMember(in, name, field); });
}

void from_json(const json& in, DataSpec& spec) {
    n11::ReadMember(in, "topic", spec.topic);
    n11::ReadMember(in, "source", spec.source);
    ReadBlock(in, "common", spec.common);
    ReadBlock(in, "tags", spec.tags);
    // The library's int conversion also takes a boolean (true gives 1) and a float, which it cuts
    // (1.9 gives 1); a string throws.
    n11::ReadMember(in, "enable_log_report", spec.enable_log_report);
    n11::ReadMember(in, "enable_debug", spec.enable_debug);
}

}  // namespace sls
}  // namespace tqo
