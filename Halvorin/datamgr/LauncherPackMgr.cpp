/*
 * Reads the package list through the enciphered-file base's ReadFromFile and copies the newest
 * package's members into the singleton's public fields. Init stores the path that GetFilePath
 * returns, reads the text and hands it to parse. parse picks the API or static form, then fills
 * fields through helpers. The helpers skip members that are missing, of the wrong type or out of
 * range, so each field keeps its earlier value.
 */
#include "datamgr/LauncherPackMgr.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "datamgr/PlainJson.h"
#include "filelog/FunctionTracer.h"
#include "filelog/Timber.h"

namespace {

using json = nlohmann::json;

void readText(const json& object, const char* key, std::string& field) {
    const auto found = object.find(key);
    // A member of any other type, null included, leaves the field as it was.
    if (found != object.end() && found->is_string()) {
        field = found->get<std::string>();
    }
}

// Takes a JSON integer, signed or unsigned, that fits in T; the library's own
// conversion would wrap one that does not (2^64 - 1 => -1).
template <class T>
void readInteger(const json& object, const char* key, T& field) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return;
    }
    // Non-negative JSON integers are compared as uint64_t, so values of 2^63 and above never reach
    // the signed branch. For an int field, 3000000000 fails the max test and is skipped.
    if (found->is_number_unsigned()) {
        const auto value = found->get<uint64_t>();
        if (value <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
            field = static_cast<T>(value);
        }
    } else if (found->is_number_integer()) {
        const auto value = found->get<int64_t>();
        if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) {
            field = static_cast<T>(value);
        }
    }
}

// The "data" of a successful API answer ("code" the integer 0), or null.
const json* successData(const json& document) {
    const auto code = document.find("code");
    const auto data = document.find("data");
    // code must be a JSON integer equal to 0; the string "0" and the float 0.0 do not count. A
    // present "data" of any type is accepted.
    if (code == document.end() || !code->is_number_integer() || *code != 0 ||
        data == document.end()) {
        return nullptr;
    }
    return &*data;
}

}  // namespace

std::wstring CLauncherPackMgr::GetFilePath() { return filePath_; }

bool CLauncherPackMgr::Init(const std::wstring& path, bool isApi) {
    timber::FunctionTracer tracer(__FILE__, TIMBER_FUNCTION, __LINE__);
    if (path.empty()) {
        TIMBER_LOG(timber::Error, "path is empty.");
        return false;
    }
    filePath_ = path;
    std::string text;
    if (!ReadFromFile(text, false) || text.empty()) {
        TIMBER_LOG(timber::Error, "load file failed.");
        return false;
    }
    return parse(text, isApi);
}

bool CLauncherPackMgr::parse(const std::string& jsonData, bool isApi) {
    // The package URL may carry a password.
    TIMBER_LOG(timber::Error, "jsonData is [%s].", plainJsonForLog(jsonData).c_str());
    const json document = parsePlainJson(jsonData);
    // parsePlainJson returns null both for invalid text and for the literal null.
    if (document.is_null()) {
        TIMBER_LOG(timber::Error, "jsonstr is null.");
        return false;
    }
    // find() on a value that is not an object finds nothing.
    const json* data = isApi ? successData(document) : nullptr;
    const json* latest = nullptr;
    if (data != nullptr) {
        const auto found = data->find("latest_version");
        if (found == data->end()) {
            // An API answer whose data lacks latest_version counts as a valid empty result, unlike
            // the static form below.
            return true;
        }
        latest = &*found;
    } else {
        const auto found = document.find("latest_version");
        if (found == document.end()) {
            TIMBER_LOG(timber::Error, "parse failed.");
            return false;
        }
        latest = &*found;
    }
    if (!latest->is_object()) {
        return true;
    }
    readText(*latest, "download_url", downloadUrl_);
    readText(*latest, "pack_md5", packMd5_);
    readInteger(*latest, "pack_size", packSize_);
    readText(*latest, "version", version_);
    readInteger(*latest, "version_code", versionCode_);
    readInteger(*latest, "update_strategy", updateStrategy_);
    return true;
}

void CLauncherPackMgr::resetForTesting() {
    filePath_.clear();
    downloadUrl_.clear();
    version_.clear();
    // -1 and 1 match the member initializers.
    versionCode_ = -1;
    packSize_ = 0;
    packMd5_.clear();
    updateStrategy_ = 1;
}
