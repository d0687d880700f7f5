#include "json/JsonUtils.h"

#include <array>

namespace {

const std::array<const char*, 8> kSecretMembers = {
    "key",   "sign",     "access_key_id", "access_key_secret", "security_token",
    "token", "password", "secret"};

bool IsSecretMember(const std::string& name) {
    for (const char* secret : kSecretMembers) {
        if (name == secret) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool json_from_str(const std::string& text, json& out) {
    if (!json::accept(text)) {
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s", e.what());
        return false;
    }
}

namespace n11 {

void RedactSecrets(json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (IsSecretMember(it.key()) && !it.value().is_null()) {
                it.value() = "***";
            } else {
                RedactSecrets(it.value());
            }
        }
    } else if (value.is_array()) {
        for (json& element : value) {
            RedactSecrets(element);
        }
    }
}

std::string RedactedJsonText(const std::string& text) {
    if (!json::accept(text)) {
        return text;
    }
    try {
        json value = json::parse(text);
        RedactSecrets(value);
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "<unreadable document>";
    }
}

}  // namespace n11
