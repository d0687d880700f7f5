/*
 * Implements the checked parse, the log-safe error text and the redaction of secret members.
 * json_from_str and RedactedJsonText both test the text with json::accept first, so an ill-formed
 * text returns without an exception, and the parse that follows is still wrapped. RedactSecrets
 * walks objects and arrays recursively, and RedactedJsonText runs it on a freshly parsed value
 * before rendering it.
 */
#include "json/JsonUtils.h"

#include <array>

namespace {

// IsSecretMember compares names exactly, case included, so "Token" is not masked; a ninth name
// also needs the array size raised, or the initializer does not compile.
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
    // An ill-formed text returns here with no log line and with out untouched; only an exception
    // thrown by parse reaches the log.
    if (!json::accept(text)) {
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::exception& e) {
        // No text size is passed, so the logged text gives the byte position alone.
        TIMBER_LOG(timber::Error, "%s", n11::JsonErrorText(e).c_str());
        return false;
    }
}

namespace n11 {

std::string JsonErrorText(const json::exception& error, size_t textBytes) {
    // The library numbers its errors by kind: 1xx parse, 2xx iterator, 3xx
    // type, 4xx range, 5xx other.
    static const char* const kKinds[] = {"parse", "iterator", "type", "range", "other"};
    // Worked: id 101 gives 101 / 100 - 1 = 0, "parse"; id 302 gives 2, "type"; an id below 100
    // gives -1 and falls back to "other".
    const int kind = error.id / 100 - 1;
    std::string text = std::string("JSON ") + (kind >= 0 && kind < 5 ? kKinds[kind] : "other") +
                       " error " + std::to_string(error.id);
    const auto* parse = dynamic_cast<const json::parse_error*>(&error);
    const std::string size = std::to_string(textBytes) + " bytes";
    // When textBytes is 0 the size is unknown, so the end case cannot be told and the second
    // branch prints the byte alone.
    if (parse != nullptr && textBytes > 0 && parse->byte > textBytes) {
        text += " at the end of " + size;
    } else if (parse != nullptr) {
        text += " at byte " + std::to_string(parse->byte) + (textBytes > 0 ? " of " + size : "");
    } else if (textBytes > 0) {
        text += " in " + size;
    }
    return text;
}

void RedactSecrets(json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A null secret member stays null. A secret holding an object or array is replaced
            // whole and is not walked.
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
        return "<" + std::to_string(text.size()) + " bytes, not JSON>";
    }
    try {
        json value = json::parse(text);
        RedactSecrets(value);
        // The replace handler puts U+FFFD in place of invalid UTF-8 instead of letting dump throw;
        // indent -1 gives the compact form.
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "<unreadable document>";
    }
}

}  // namespace n11
