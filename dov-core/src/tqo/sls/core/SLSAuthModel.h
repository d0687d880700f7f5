// The credential request of the log service and its answer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tqo {
namespace sls {

// The signed credential request.
struct SLSAuthReq {
    int32_t app_id = 0;
    std::string channel_id;
    std::string lang;
    std::string signature;  // JSON member "sign"
    std::string nonce_str;
    std::string os_type;
    std::string version;
    std::string key;

    // Draws a new 16-character nonce (0-9, A-Z) and signs the request: the
    // upper-case MD5 of the percent-encoded signing text. False, nothing
    // changed, when app_id is not positive or no random seed can be had.
    [[nodiscard]] bool sign();
    // "app_id=66889&channel_id=...&lang=...&nonce_str=...&os_type=...&version=...&key=<key>",
    // the values joined as they are.
    [[nodiscard]] std::string signingText() const;
    // The signature of the signing text as it stands.
    [[nodiscard]] std::string computeSignature() const;
};

struct SLSAuthError {
    int32_t code = 0;
    std::string message;
};

// The credentials and destinations that the service hands out.
struct SLSAuthRes {
    std::string access_key_id;
    std::string access_key_secret;
    std::string dgc_log_store_name;
    std::string dgc_project_name;
    std::string endpoint;
    std::string expedite_endpoint;
    std::string expiration;
    int32_t expiration_seconds = 0;
    int64_t expiration_utc = 0;
    std::string logstore;
    std::string logstore_game;
    std::string project;
    std::string project_game;
    std::string sdk_error_logstore;
    std::string security_token;
    SLSAuthError error;
};

// All eight members; app_id as a number.
void to_json(nlohmann::json& out, const SLSAuthReq& request);
// Member by member: a missing or null member leaves its field; "error" gives
// code and message from its "code" and "message". A member of another type
// throws the JSON library's type error.
void from_json(const nlohmann::json& in, SLSAuthRes& result);

}  // namespace sls
}  // namespace tqo
