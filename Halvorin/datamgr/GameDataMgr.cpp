/*
 * Loads the launcher's game list. init stores the path, reads the file through ReadFromFile and
 * parses the text with exceptions turned off. The list is built in a local vector and replaces
 * gameInfos_ only when every element reads without a JSON exception, so a failure anywhere leaves
 * the previous list whole.
 */
#include "datamgr/GameDataMgr.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "filelog/FunctionTracer.h"
#include "filelog/Timber.h"

namespace {

using json = nlohmann::json;

// A present key must hold its field's type; the JSON library throws
// json::type_error otherwise.
template <class T>
void readField(const json::object_t& object, const char* key, T& field) {
    const auto found = object.find(key);
    if (found != object.end()) {
        // get<T> throws json::type_error on a type mismatch, for example "gameId": "1" read into
        // an int64_t.
        field = found->second.get<T>();
    }
}

// Throws json::type_error when `element` is not an object.
GameInfo readGameInfo(const json& element) {
    const auto& object = element.get_ref<const json::object_t&>();
    GameInfo info;
    readField(object, "gameId", info.gameId);
    readField(object, "envId", info.envId);
    readField(object, "appId", info.appId);
    readField(object, "exeName", info.exeName);
    readField(object, "installPath", info.installPath);
    readField(object, "versionCode", info.versionCode);
    readField(object, "version", info.version);
    readField(object, "linkName", info.linkName);
    return info;
}

}  // namespace

std::wstring CGameDataMgr::GetFilePath() { return filePath_; }

bool CGameDataMgr::init(const std::wstring& path) {
    timber::FunctionTracer tracer(__FILE__, TIMBER_FUNCTION, __LINE__);
    filePath_ = path;
    std::string text;
    // False when the file cannot be read or deciphered, or when its text is empty.
    if (!ReadFromFile(text, true) || text.empty()) {
        return false;
    }
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        // Text that is not JSON still returns true, with gameInfos_ untouched.
        return true;
    }
    try {
        std::vector<GameInfo> games;
        // get_ref throws when the top-level value is not an object (an array, for example), and
        // the catch below handles it.
        const auto& object = document.get_ref<const json::object_t&>();
        const auto list = object.find("gameInfos_");
        if (list != object.end()) {
            // A "gameInfos_" member that is not an array throws here as well.
            for (const json& element : list->second.get_ref<const json::array_t&>()) {
                games.push_back(readGameInfo(element));
            }
        }
        // The move happens only after every element has been read, which is what keeps the old
        // list intact when any element fails.
        gameInfos_ = std::move(games);
    } catch (const json::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    return true;
}
