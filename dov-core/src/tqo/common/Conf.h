// The analytics library's process-wide configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tqo {

// Environment, region, language, application and channel ids, device facts,
// the SDK server host and the signing key of the credential request; every
// part of the library reads it. The track manager fills it once, on the
// thread that starts analytics and before any event is reported; afterwards
// every thread only reads it.
class Conf {
public:
    // The one configuration, made on the first call (thread-safe) and kept
    // until process exit.
    static std::shared_ptr<Conf> instance();

    Conf();
    Conf(const Conf&) = delete;
    Conf& operator=(const Conf&) = delete;

    // Derives the rest: the device facts (once per process), the signing key
    // of the environment (production when park_env_id begins with "prod" or
    // sdk_env is "prod") and lang_type (the position of lang in the core
    // library's language list, compared without case; 2 when it is not
    // there). Logs the configuration.
    void Apply();
    // os and device_model "win", a new log_session_id (empty when no GUID
    // can be made).
    void initDevice();
    // The configuration's JSON form for the log (no keys or hosts).
    [[nodiscard]] nlohmann::json toJson() const;

    std::string user_agent;
    std::string park_env_id;
    std::string sdk_env;
    std::string sdk_region;
    std::string lang;
    std::string gm_openid;
    std::string logic_package_name;
    std::string package_name;
    int32_t lang_type = 0;
    std::string app_id;
    std::string game_id;
    std::string app_version;
    std::string channel_id = "self-orsand-1";
    std::string log_session_id;
    std::string device_model;
    std::string density_dpi;
    std::string idfa;
    std::string os;
    std::string sdk_version;
    std::string third_lang;
    int32_t use_alilog_bizlog = 1;
    int32_t use_cindrath_domain = 0;
    std::string sdk_host;
    std::vector<std::string> sdk_hosts;
    std::string sign_key_nonprod;
    std::string sign_key_prod;
    std::string sign_key;

private:
    std::once_flag deviceOnce_;
};

void to_json(nlohmann::json& out, const Conf& conf);

}  // namespace tqo
