#include "datamgr/BackDoorMgr.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "datamgr/PlainJson.h"
#include "filelog/Timber.h"

namespace {

using json = nlohmann::json;

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// Whether the JSON library's conversion of the number `value` to int keeps
// it: it would wrap an integer outside int and convert a number with a
// fraction outside (min - 1, max + 1) with undefined behaviour.
bool fitsInt(const json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(kIntMax);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        return number >= kIntMin && number <= kIntMax;
    }
    const auto number = value.get<double>();
    return number > kIntMin - 1.0 && number < kIntMax + 1.0;
}

// `value` as the int that the JSON library makes of it: a boolean as 0 or 1,
// a number with a fraction truncated toward zero. False, with `error` set, for
// another type and for a number that does not fit.
bool toInt(const json& value, int& out, std::string& error) {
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

bool toText(const json& value, std::string& out, std::string& error) {
    if (!value.is_string()) {
        error = std::string("type must be string, but is ") + value.type_name();
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// Stores the member `key` of `object` in `field` through `convert`; a member
// that does not convert is logged and leaves the field.
template <class T, class Convert>
void readMember(const json& object, const char* key, T& field, Convert convert) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return;
    }
    std::string error;
    if (!convert(*found, field, error)) {
        TIMBER_LOG(timber::Error, "envConfig.dat %s ignored: %s", key, error.c_str());
    }
}

}  // namespace

std::wstring CBackDoorMgr::GetFilePath() { return filePath_; }

void CBackDoorMgr::setFilePath(const std::wstring& path) { filePath_ = path; }

bool CBackDoorMgr::parse(const std::string& jsonData) {
    const json document = parsePlainJson(jsonData);
    if (document.is_null()) {
        return false;
    }
    if (!document.is_object()) {
        return true;
    }
    readMember(document, "launcher_on", launcherOn_, toInt);
    readMember(document, "domain", domain_, toText);
    readMember(document, "status", status_, toText);
    readMember(document, "sliceSize", sliceSize_, toInt);
    readMember(document, "sliceThreadCount", sliceThreadCount_, toInt);
    return true;
}

void CBackDoorMgr::resetForTesting() {
    filePath_.clear();
    domain_.clear();
    launcherOn_ = 0;
    status_.clear();
    sliceSize_ = 0;
    sliceThreadCount_ = -1;
}
