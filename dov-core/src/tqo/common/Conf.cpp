/*
 * Holds the one shared configuration and derives its computed fields. Apply reads park_env_id,
 * sdk_env and lang, so they must be set before it runs. It then picks the signing key, sets
 * lang_type and fills the device facts once per process. to_json writes only the loggable fields
 * that Apply prints.
 */
#include "tqo/common/Conf.h"

#include "SignKeys_p.h"
#include "filelog/Timber.h"
#include "json/JsonUtils.h"
#include "utils/Device.h"
#include "utils/Language.h"

namespace tqo {

namespace {

// The language type of a language outside the list.
constexpr int32_t kDefaultLangType = 2;

}  // namespace

std::shared_ptr<Conf> Conf::instance() {
    // A function-local static is built once, even under concurrent first calls, and every caller
    // gets a copy of the same pointer.
    static const std::shared_ptr<Conf> conf = std::make_shared<Conf>();
    return conf;
}

Conf::Conf() : sign_key_nonprod(kSignKeyNonProd), sign_key_prod(kSignKeyProd) {}

void Conf::Apply() {
    // call_once keeps a second Apply from drawing a new log_session_id.
    std::call_once(deviceOnce_, [this] { initDevice(); });
    // rfind at 0 is a prefix test: "prod-eu" counts as production, "preprod" does not unless
    // sdk_env is "prod".
    const bool production = park_env_id.rfind("prod", 0) == 0 || sdk_env == "prod";
    sign_key = production ? sign_key_prod : sign_key_nonprod;
    // Reset before the lookup so that a repeated Apply with an unknown lang does not keep an
    // earlier index.
    lang_type = kDefaultLangType;
    int index = kDefaultLangType;
    if (n11::NormalizeLanguage(lang, index)) {
        lang_type = index;
    }
    TIMBER_LOG(timber::Verbose, "common conf = %s",
               toJson().dump(4, ' ', false, json::error_handler_t::replace).c_str());
}

void Conf::initDevice() {
    os = "win";
    device_model = "win";
    // The result is ignored: on failure log_session_id stays as CreateUniqueId left it.
    static_cast<void>(n11::CreateUniqueId(log_session_id));
}

json Conf::toJson() const { return model_to_json_value(*this); }

// The signing keys, hosts, user_agent, os and gm_openid are not written, so the Verbose line in
// Apply shows none of them.
void to_json(json& out, const Conf& conf) {
    out["park_env_id"] = conf.park_env_id;
    out["sdk_region"] = conf.sdk_region;
    out["sdk_env"] = conf.sdk_env;
    out["lang"] = conf.lang;
    out["lang_type"] = conf.lang_type;
    out["app_version"] = conf.app_version;
    out["app_id"] = conf.app_id;
    out["game_id"] = conf.game_id;
    out["channel_id"] = conf.channel_id;
    out["logic_package_name"] = conf.logic_package_name;
    out["package_name"] = conf.package_name;
    out["device_model"] = conf.device_model;
    out["idfa"] = conf.idfa;
    out["log_session_id"] = conf.log_session_id;
    out["third_lang"] = conf.third_lang;
    out["use_alilog_bizlog"] = conf.use_alilog_bizlog;
    out["use_cindrath_domain"] = conf.use_cindrath_domain;
}

}  // namespace tqo
