// JSON helpers of the core library: a checked parse, the conversions of the
// analytics records and models (which log the JSON library's exceptions
// instead of throwing them), and the redaction of secrets before a document
// is logged. A JSON library error reaches the log only as its kind, number
// and position (n11::JsonErrorText): its message can quote the text read.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "filelog/Timber.h"

using json = nlohmann::json;

namespace n11 {

// A JSON library error fit for a log line: its kind, its number and, for a
// parse error, where the reading stopped; never the library's message, which
// can quote what it read (a secret included). With the size of the text read,
// the place is told against it.
//   parse_error 101 at byte 25           => "JSON parse error 101 at byte 25"
//   the same, of a text of 40 bytes      => "JSON parse error 101 at byte 25 of 40 bytes"
//   at byte 41 (its end), of 40 bytes    => "JSON parse error 101 at the end of 40 bytes"
//   type_error 302                       => "JSON type error 302"
[[nodiscard]] std::string JsonErrorText(const json::exception& error, size_t textBytes = 0);

}  // namespace n11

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
    } catch (const json::exception& e) {
        TIMBER_LOG(timber::Error, "%s", n11::JsonErrorText(e).c_str());
        return false;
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
    } catch (const json::exception& e) {
        TIMBER_LOG(timber::Error, "%s", n11::JsonErrorText(e).c_str());
        return false;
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
    } catch (const json::exception& e) {
        TIMBER_LOG(timber::Error, "%s", n11::JsonErrorText(e).c_str());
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

// Whether `value` is a JSON integer that `Integer` holds as it is (the
// library's conversion would cut one that does not fit).
//   7 => true, 4294967296 => false for int32_t, 7.0 => false, "7" => false
template <class Integer>
bool IsIntegerOf(const json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Integer>::max());
    }
    if (!value.is_number_integer()) {
        return false;
    }
    const int64_t number = value.get<int64_t>();
    return number >= static_cast<int64_t>(std::numeric_limits<Integer>::min()) &&
           number <= static_cast<int64_t>(std::numeric_limits<Integer>::max());
}

// Replaces, at any depth, the value of every member that carries a secret
// ("key", "sign", "access_key_id", "access_key_secret", "security_token",
// "token", "password", "secret") by "***". Log lines show documents only
// after this.
void RedactSecrets(json& value);

// `text` fit for a log line: a JSON document with its secrets redacted and
// rendered compactly; any other text only by its length, as it may be a cut
// document that still holds a secret.
//   {"key":"abc","lang":"en"} => {"key":"***","lang":"en"}
//   {"token":"abc             => <17 bytes, not JSON>
[[nodiscard]] std::string RedactedJsonText(const std::string& text);

}  // namespace n11
