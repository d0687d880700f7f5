/*
 * Signs the log service's credential request and reads its answer. sign seeds a Mersenne Twister
 * once from std::random_device, draws the nonce, then hashes signingText, whose member order is
 * fixed. ReadAuthRes resets the reading record and passes each answer member through AnswerReader.
 * The reader sorts a mistyped member into refused or skipped by whether a send uses it. After the
 * first refusal no later value is taken, but later mistyped members are still recorded.
 */
#include "tqo/sls/core/SLSAuthModel.h"

#include <exception>
#include <random>
#include <utility>

#include "json/JsonUtils.h"
#include "utils/Text.h"

namespace tqo {
namespace sls {

namespace {

constexpr int kNonceLength = 16;
// 36 characters, matching the % 36 in sign; the terminating zero is never picked.
const char kNonceAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Reads answer members by their use: a member of another type than expected
// is refused when a send uses it and skipped otherwise. Every member is
// looked at, but values are taken only until the first refusal.
class AnswerReader {
public:
    AnswerReader(const json& in, AuthResReading& reading, std::string prefix = {})
        : in_(in), reading_(reading), prefix_(std::move(prefix)) {}

    void text(const char* key, std::string& field, bool isUsed) {
        const json* value = member(key);
        // A missing or null member gives nullptr, so the field keeps its value.
        if (value != nullptr && accepts(key, *value, value->is_string(), isUsed)) {
            field = value->get<std::string>();
        }
    }
    template <class Integer>
    void integer(const char* key, Integer& field, bool isUsed) {
        const json* value = member(key);
        if (value != nullptr && accepts(key, *value, n11::IsIntegerOf<Integer>(*value), isUsed)) {
            // IsIntegerOf has already checked the range, so the cast never cuts the value.
            field = static_cast<Integer>(value->get<int64_t>());
        }
    }

private:
    // The member `key`; null when it is missing or null.
    const json* member(const char* key) const {
        if (!in_.is_object()) {
            return nullptr;
        }
        const auto found = in_.find(key);
        return found == in_.end() || found->is_null() ? nullptr : &*found;
    }
    // Whether the value is to be taken.
    bool accepts(const char* key, const json& value, bool hasItsType, bool isUsed) {
        // A mismatch is recorded even after a refusal. Example: {"access_key_id":7,"endpoint":"e"}
        // refuses access_key_id, and endpoint, though a string, is then not taken.
        if (!hasItsType) {
            (isUsed ? reading_.refused : reading_.skipped)
                .push_back({prefix_ + key, value.type_name()});
        }
        // refused is shared with the "error." reader, so a refusal outside "error" also stops the
        // taking of code.
        return hasItsType && reading_.refused.empty();
    }

    const json& in_;
    AuthResReading& reading_;
    const std::string prefix_;  // of the names of the members read here
};

constexpr bool kUsed = true;
constexpr bool kUnused = false;

}  // namespace

bool SLSAuthReq::sign() {
    // Checked before anything is drawn, so a failure leaves nonce_str and signature as they were.
    if (app_id <= 0) {
        return false;
    }
    std::mt19937::result_type seed = 0;
    try {
        // Constructing or calling random_device throws when no source is available, so the nonce
        // is never drawn from an unseeded generator.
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
    // Set before computeSignature, because the signing text includes nonce_str.
    nonce_str = nonce;
    signature = computeSignature();
    return true;
}

std::string SLSAuthReq::signingText() const {
    // The values are not encoded one by one; the whole text is encoded once in computeSignature.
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
    // The key travels alongside the sign; RedactSecrets masks both "key" and "sign" when a request
    // is logged.
    out["key"] = request.key;
}

bool ReadAuthRes(const json& in, SLSAuthRes& result, AuthResReading& reading) {
    // Reset so that records left by an earlier call cannot decide this call's result.
    reading = AuthResReading();
    AnswerReader answer(in, reading);
    answer.text("access_key_id", result.access_key_id, kUsed);
    answer.text("access_key_secret", result.access_key_secret, kUsed);
    answer.text("dgc_log_store_name", result.dgc_log_store_name, kUnused);
    answer.text("dgc_project_name", result.dgc_project_name, kUnused);
    answer.text("endpoint", result.endpoint, kUsed);
    answer.text("expedite_endpoint", result.expedite_endpoint, kUnused);
    answer.text("expiration", result.expiration, kUnused);
    // Read as int32_t, so 4294967296 is skipped rather than cut.
    answer.integer("expiration_seconds", result.expiration_seconds, kUnused);
    answer.integer("expiration_utc", result.expiration_utc, kUnused);
    answer.text("logstore", result.logstore, kUsed);
    answer.text("logstore_game", result.logstore_game, kUnused);
    answer.text("project", result.project, kUsed);
    answer.text("project_game", result.project_game, kUnused);
    answer.text("sdk_error_logstore", result.sdk_error_logstore, kUsed);
    answer.text("security_token", result.security_token, kUsed);
    // A missing or null "error" leaves result.error as it was.
    if (in.is_object() && in.contains("error") && !in.at("error").is_null()) {
        const json& error = in.at("error");
        if (error.is_object()) {
            // The prefix names inner members as, for example, "error.code" in the reading record.
            AnswerReader inner(error, reading, "error.");
            inner.integer("code", result.error.code, kUsed);
            inner.text("message", result.error.message, kUnused);
        } else {
            // A non-object "error" is only skipped, never refused, so such an answer can still
            // return true.
            reading.skipped.push_back({"error", error.type_name()});
        }
    }
    // Missing members still give true; their fields then keep what they held before the call.
    return reading.refused.empty();
}

}  // namespace sls
}  // namespace tqo
