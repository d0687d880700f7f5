// The credential request of the log service and its answer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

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

// A member of a credential answer whose JSON type is not the one expected.
struct AnswerMember {
    std::string name;  // "expiration"; "error.code" inside the error object
    std::string type;  // its JSON type: "number", "string", "array", ...
};

// The members of a credential answer that ReadAuthRes did not take.
struct AuthResReading {
    std::vector<AnswerMember> refused;  // used by a send, of another type
    std::vector<AnswerMember> skipped;  // not used by a send, of another type
};

// Reads a credential answer member by member into `result`: a missing or null
// member leaves its field, and "error" gives code and message from its "code"
// and "message". Only the members that a send uses decide: access_key_id,
// access_key_secret, security_token, endpoint, project, logstore,
// sdk_error_logstore (texts) and the error's code (a 32-bit integer). One of
// them with another type is refused and stops the taking of values (false;
// the fields taken before it keep their values). Any other member of another
// type leaves its field and is skipped. Every member of another type is named
// in `reading`. Never throws for what the answer holds.
//   {"project":"p","expiration":3600} => true, skipped expiration (number)
//   {"project":7}                     => false, refused project (number)
[[nodiscard]] bool ReadAuthRes(const nlohmann::json& in, SLSAuthRes& result,
                               AuthResReading& reading);

}  // namespace sls
}  // namespace tqo
