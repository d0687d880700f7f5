#include "datamgr/PlainJson.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

nlohmann::json parsePlainJson(const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    return nullptr;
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
    return value > kIntMin - 1.0 && value < kIntMax + 1.0;
}

}  // namespace

bool jsonToInt(const nlohmann::json& value, int& out, std::string& error) {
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
