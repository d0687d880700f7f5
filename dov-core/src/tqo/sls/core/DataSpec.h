// The reporting identity that goes with every log of the log service.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tqo {
namespace sls {

// The user block: its values become fields of each log record.
struct DataSpecCommon {
    std::string media_src;
    std::string os;
    std::string app_id;
    std::string open_id;
    std::string role_id;
    std::string server_id;
    std::string gm_openid;
    std::string env_id;
    std::string sdk_version;
    std::string net_type;
    std::string cpu_mode;
    std::string android_id;
    std::string drm_id;
};

// The device block: its members become the tags of every log package.
struct DataSpecTags {
    std::string app_version;
    std::string channel_id = "self-orsand-1";
    std::string cpu_core_number;
    std::string cpu_max_freq;
    std::string density_dpi;
    std::string device_brand;
    std::string device_abi;
    std::string device_carrier;
    std::string device_memory;
    std::string device_model;
    std::string device_name;
    std::string device_type;
    std::string game_id;
    std::string google_aid;
    std::string idfa;
    std::string idfv;
    std::string imei;
    std::string imsi;
    std::string language = "en";
    std::string logger_sdk_version;
    std::string mac_address;
    std::string os_name;
    std::string os_type = "pc";
    std::string os_version = "10";
    std::string package_name;
    std::string real_package_name;
    std::string real_idfa;
    std::string log_session_id;
};

// Topic, source, the two blocks and two switches. Shared by the reporter and
// its clients.
struct DataSpec {
    std::string topic = "dov";
    std::string source;
    DataSpecCommon common;
    DataSpecTags tags;
    int enable_log_report = 1;
    int enable_debug = 0;
};

// Every field, empty ones included; the switches as integers.
void to_json(nlohmann::json& out, const DataSpecCommon& common);
void to_json(nlohmann::json& out, const DataSpecTags& tags);
void to_json(nlohmann::json& out, const DataSpec& spec);

// Applied to an existing object, field by field: a missing or null member
// (or a value that is not an object) leaves the field; a member of the wrong
// type throws the JSON library's type error with the fields read before it
// changed. "common" and "tags" are read into fresh default blocks that then
// replace the whole block, so a key missing inside them gives its default.
void from_json(const nlohmann::json& in, DataSpecCommon& common);
void from_json(const nlohmann::json& in, DataSpecTags& tags);
void from_json(const nlohmann::json& in, DataSpec& spec);

}  // namespace sls
}  // namespace tqo
