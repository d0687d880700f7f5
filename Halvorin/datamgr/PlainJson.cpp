/*
 * Holds the JSON helpers for input from outside. One parses without throwing and sends errors only
 * to stderr. Another rewrites a log line so that URLs lose their user information, both in the raw
 * text and inside each decoded string literal. The third converts a value to int, checking the
 * range before the library's get<int>.
 */
#include "datamgr/PlainJson.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "pulib/NetUtil.h"

nlohmann::json parsePlainJson(const std::string& text) {
    try {
        // This overload throws on bad input; both catches fall through to the null below.
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Its text quotes what was read last.
        std::cerr << "[json.exception.parse_error." << e.id << "] at byte " << e.byte << std::endl;
    } catch (const nlohmann::json::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    return nullptr;
}

std::string plainJsonForLog(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    size_t from = 0;
    // Walks the string literals from left to right; the text between them is copied unchanged.
    while (from < text.size()) {
        const size_t open = text.find('"', from);
        if (open == std::string::npos) {
            break;
        }
        size_t close = open + 1;
        while (close < text.size() && text[close] != '"') {
            // A backslash skips the next character, so an escaped quote does not end the literal.
            close += text[close] == '\\' ? 2 : 1;
        }
        // An unterminated literal stops the scan. The rest is appended raw below and is only
        // stripped by the final pass over the whole line.
        if (close >= text.size()) {
            break;
        }
        shown.append(text, from, open - from);
        const std::string literal = text.substr(open, close + 1 - open);
        const nlohmann::json value = nlohmann::json::parse(literal, nullptr, false);
        const std::string plain = value.is_string() ? value.get<std::string>() : std::string();
        const std::string stripped = PULIB::TextWithoutUrlUserInfo(plain);
        // An unchanged literal is kept byte for byte. A changed one is encoded again, with invalid
        // UTF-8 replaced instead of throwing.
        shown += stripped == plain ? literal
                                   : nlohmann::json(stripped).dump(
                                         -1, ' ', false, nlohmann::json::error_handler_t::replace);
        from = close + 1;
    }
    shown.append(text, from, std::string::npos);
    // The final pass over the whole line strips URLs outside string literals and in any
    // unterminated tail.
    return PULIB::TextWithoutUrlUserInfo(shown);
}

namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

bool fitsInt(const nlohmann::json& number) {
    if (number.is_number_unsigned()) {
        return number.get<uint64_t>() <= static_cast<uint64_t>(kIntMax);
    }
    if (number.is_number_integer()) {
        const auto value = number.get<int64_t>();
        return value >= kIntMin && value <= kIntMax;
    }
    const auto value = number.get<double>();
    // The fraction is truncated later, so the open interval admits values such as 2147483647.9 and
    // -2147483648.9. A NaN fails both comparisons.
    return value > kIntMin - 1.0 && value < kIntMax + 1.0;
}

}  // namespace

bool jsonToInt(const nlohmann::json& value, int& out, std::string& error) {
    // Booleans are handled before the number test, since is_number is false for them.
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (!value.is_number()) {
        error = std::string("type must be number, but is ") + value.type_name();
        return false;
    }
    if (!fitsInt(value)) {
        error = "number out of range: " + value.dump();
        return false;
    }
    out = value.get<int>();
    return true;
}
