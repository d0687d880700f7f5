#include "tqo/sls/core/SLSAuthModel.h"

#include <exception>
#include <random>

#include "json/JsonUtils.h"
#include "utils/Text.h"

namespace tqo {
namespace sls {

namespace {

constexpr int kNonceLength = 16;
const char kNonceAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

bool SLSAuthReq::sign() {
    if (app_id <= 0) {
        return false;
    }
    std::mt19937::result_type seed = 0;
    try {
        std::random_device source;
        seed = source();
    } catch (const std::exception&) {
        return false;  // no random source: no nonce can be drawn
    }
    std::mt19937 generator(seed);
    std::string nonce;
    for (int i = 0; i < kNonceLength; ++i) {
        nonce += kNonceAlphabet[generator() % 36];
    }
    nonce_str = nonce;
    signature = computeSignature();
    return true;
}

std::string SLSAuthReq::signingText() const {
    return "app_id=" + std::to_string(app_id) + "&channel_id=" + channel_id + "&lang=" + lang +
           "&nonce_str=" + nonce_str + "&os_type=" + os_type + "&version=" + version +
           "&key=" + key;
}

std::string SLSAuthReq::computeSignature() const {
    return n11::ToUpper(n11::Md5Hex(n11::UrlEncode(signingText(), "")));
}

void to_json(json& out, const SLSAuthReq& request) {
    out["app_id"] = request.app_id;
    out["channel_id"] = request.channel_id;
    out["lang"] = request.lang;
    out["sign"] = request.signature;
    out["nonce_str"] = request.nonce_str;
    out["os_type"] = request.os_type;
    out["version"] = request.version;
    out["key"] = request.key;
}

void from_json(const json& in, SLSAuthRes& result) {
    n11::ReadMember(in, "access_key_id", result.access_key_id);
    n11::ReadMember(in, "access_key_secret", result.access_key_secret);
    n11::ReadMember(in, "dgc_log_store_name", result.dgc_log_store_name);
    n11::ReadMember(in, "dgc_project_name", result.dgc_project_name);
    n11::ReadMember(in, "endpoint", result.endpoint);
    n11::ReadMember(in, "expedite_endpoint", result.expedite_endpoint);
    n11::ReadMember(in, "expiration", result.expiration);
    n11::ReadMember(in, "expiration_seconds", result.expiration_seconds);
    n11::ReadMember(in, "expiration_utc", result.expiration_utc);
    n11::ReadMember(in, "logstore", result.logstore);
    n11::ReadMember(in, "logstore_game", result.logstore_game);
    n11::ReadMember(in, "project", result.project);
    n11::ReadMember(in, "project_game", result.project_game);
    n11::ReadMember(in, "sdk_error_logstore", result.sdk_error_logstore);
    n11::ReadMember(in, "security_token", result.security_token);
    if (in.is_object() && in.contains("error")) {
        const json& error = in.at("error");
        n11::ReadMember(error, "code", result.error.code);
        n11::ReadMember(error, "message", result.error.message);
    }
}

}  // namespace sls
}  // namespace tqo
