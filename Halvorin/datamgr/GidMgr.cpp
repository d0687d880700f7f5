/*
 * Fills the gid singleton from start-up values and writes it as JSON through the enciphered-file
 * base. setConfig reads the game id with parseGameId. When the script gives no gid, setConfig
 * takes the tag from the running program's file name through gidFromFileName. writeFile stores the
 * path that GetFilePath returns, then hands the compact JSON text to WriteToFile.
 */
#include "datamgr/GidMgr.h"

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "datamgr/GameId.h"
#include "filelog/Timber.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"

std::wstring CGidMgr::GetFilePath() { return filePath_; }

bool CGidMgr::setConfig(const std::wstring& subChannelName, const std::wstring& gameId,
                        const std::wstring& gid, int32_t versionCode) {
    bool result = true;
    subChannelName_ = PULIB::WStringToUtf8(subChannelName);
    if (!gameId.empty()) {
        std::string error;
        result = parseGameId(gameId, gameId_, error);
        if (!result) {
            TIMBER_LOG(timber::Error, "game id is not a number,e:%s", error.c_str());
        }
    }
    // An empty gid from the script falls back to the file-name tag, which may itself be empty.
    gid_ = PULIB::WStringToUtf8(gid.empty() ? getGidFromFileName(versionCode) : gid);
    return result;
}

std::wstring CGidMgr::getGidFromFileName(int32_t versionCode) {
    return gidFromFileName(PULIB::GetModuleName(nullptr), versionCode);
}

std::wstring CGidMgr::gidFromFileName(const std::wstring& fileName, int32_t versionCode) {
    // Only the last dot ends the extension, so "Game_a.b_x.exe" keeps the stem "Game_a.b_x" and
    // the tag "x".
    const size_t dot = fileName.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
    const std::vector<std::wstring> pieces = PULIB::SplitString(stem, L"_");
    // A name without "_" gives a single piece and so no tag.
    if (pieces.size() < 2) {
        return std::wstring();
    }
    std::wstring tag = pieces.back();
    // A copy suffix is cut first at the last blank, then at the last parenthesis: "abc123 (1)"
    // becomes "abc123", and "abc123(2)" also becomes "abc123".
    const size_t blank = tag.rfind(L' ');
    if (blank != std::wstring::npos) {
        tag.erase(blank);
    }
    const size_t parenthesis = tag.rfind(L'(');
    if (parenthesis != std::wstring::npos) {
        tag.erase(parenthesis);
    }
    static const std::wregex kVersion(
        LR"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(\.([0-9])+)?$)");
    if (std::regex_match(tag, kVersion) || tag == L"setup" || tag == L"A" || tag == L"snapshot" ||
        tag == std::to_wstring(versionCode)) {
        return std::wstring();
    }
    return tag;
}

bool CGidMgr::writeFile(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    // The path is kept even when the dump below fails.
    filePath_ = path;
    std::string text;
    try {
        const nlohmann::json gid = {
            {"gid", gid_},
            {"game_id", gameId_},
            {"sub_channel_name", subChannelName_},
        };
        // dump throws a type_error when a string is not valid UTF-8; the catch turns that into
        // false before anything is written.
        text = gid.dump();
    } catch (const nlohmann::json::exception& e) {
        TIMBER_LOG(timber::Error, "save gid failed %s", e.what());
        return false;
    }
    return WriteToFile(text, true);
}
