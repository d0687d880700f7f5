// JSON helpers of the core library: a checked parse, the conversions of the
// analytics records and models (which log the JSON library's exceptions
// instead of throwing them), and the redaction of secrets before a document
// is logged.
#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "filelog/Timber.h"

using json = nlohmann::json;

// Parses `text` into `out`. False, `out` unchanged, when the text is not one
// JSON document ("[1," => false); a parse failure is logged at Error.
[[nodiscard]] bool json_from_str(const std::string& text, json& out);

// Writes `model` into `out` with its to_json. False after an exception of the
// JSON library, which is logged at Error; `out` then keeps what was written
// before it.
template <class Model>
bool model_to_json(json& out, const Model& model) {
    try {
        to_json(out, model);
        return true;
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s", e.what());
        return false;
    }
}

// The value that model_to_json writes, also when it stopped half-way.
template <class Model>
json model_to_json_value(const Model& model) {
    json value;
    static_cast<void>(model_to_json(value, model));
    return value;
}

// The same, rendered as compact text (no blanks, members in key order,
// non-ASCII characters as UTF-8). False after a logged exception (text that
// is not valid UTF-8 included); `out` is then unchanged.
template <class Model>
bool model_to_jsonstr(std::string& out, const Model& model) {
    try {
        json value;
        to_json(value, model);
        out = value.dump();
        return true;
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s", e.what());
        return false;
    }
}

// Reads the JSON text into `model` with its from_json. False without touching
// the model when the text is not JSON; false after a logged exception, with
// the fields read before it changed.
template <class Model>
bool model_from_jsonstr(const std::string& text, Model& model) {
    if (!json::accept(text)) {
        return false;
    }
    try {
        const json value = json::parse(text);
        from_json(value, model);
        return true;
    } catch (const std::exception& e) {
        TIMBER_LOG(timber::Error, "%s", e.what());
    } catch (...) {
        TIMBER_LOG(timber::Error, "...");
    }
    return false;
}

namespace n11 {

// Reads the member `key` of `in` into `field` with the JSON library's
// conversion. A missing or null member, or an `in` that is not an object,
// leaves the field as it was; a member of another type throws the library's
// type error.
template <class T>
void ReadMember(const json& in, const char* key, T& field) {
    if (!in.is_object()) {
        return;
    }
    const auto it = in.find(key);
    if (it != in.end() && !it->is_null()) {
        it->get_to(field);
    }
}

// Replaces, at any depth, the value of every member that carries a secret
// ("key", "sign", "access_key_id", "access_key_secret", "security_token",
// "token", "password", "secret") by "***". Log lines show documents only
// after this.
void RedactSecrets(json& value);

// `text` fit for a log line: a JSON document with its secrets redacted and
// rendered compactly; any other text unchanged.
//   {"key":"abc","lang":"en"} => {"key":"***","lang":"en"}
[[nodiscard]] std::string RedactedJsonText(const std::string& text);

}  // namespace n11
