/*
 * Turns the envConfig.dat text into the singleton's fields. parsePlainJson yields a JSON value,
 * and each known member passes through readMember with a converter: jsonToInt for numbers, toText
 * for strings. A failing converter leaves its field unchanged and logs the key and the reason, so
 * one bad member does not stop the others.
 */
#include "datamgr/BackDoorMgr.h"

#include <nlohmann/json.hpp>
#include <string>

#include "datamgr/PlainJson.h"
#include "filelog/Timber.h"

namespace {

using json = nlohmann::json;

// Only JSON strings are accepted; for "domain": 5 the message reads "type must be string, but is
// number".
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
    // A missing key is skipped silently, without a log line.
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
        // A JSON value that is not an object counts as a success with nothing taken.
        return true;
    }
    readMember(document, "launcher_on", launcherOn_, jsonToInt);
    readMember(document, "domain", domain_, toText);
    readMember(document, "status", status_, toText);
    readMember(document, "sliceSize", sliceSize_, jsonToInt);
    readMember(document, "sliceThreadCount", sliceThreadCount_, jsonToInt);
    return true;
}

void CBackDoorMgr::resetForTesting() {
    filePath_.clear();
    domain_.clear();
    launcherOn_ = 0;
    status_.clear();
    sliceSize_ = 0;
    // sliceThreadCount goes back to -1, the default declared in the header, not 0.
    sliceThreadCount_ = -1;
}
