#include "datamgr/GameEnvConfigMgr.h"

#include <nlohmann/json.hpp>
#include <string>

#include "datamgr/GameId.h"
#include "filelog/Timber.h"
#include "pulib/StringUtil.h"

namespace {

// The deepest nesting of arrays and objects taken from the published games:
// writing the configuration recurses once per level, and the finish task's
// thread must not run out of stack.
constexpr int kMaxPublishedGamesDepth = 64;

// The published games' JSON: null when the text is not JSON, or (logged)
// when it nests deeper than kMaxPublishedGamesDepth. The parse itself keeps
// its levels on the heap.
nlohmann::json ParsePublishedGames(const std::string& text) {
    bool tooDeep = false;
    const auto bounded = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                    nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxPublishedGamesDepth) {
            tooDeep = true;
            return false;  // the deeper levels are not kept
        }
        return true;
    };
    nlohmann::json games = nlohmann::json::parse(text, bounded, false);
    if (tooDeep) {
        TIMBER_LOG(timber::Error, "published games nest deeper than %d levels; written as null",
                   kMaxPublishedGamesDepth);
        return nullptr;
    }
    if (games.is_discarded()) {
        return nullptr;
    }
    return games;
}

}  // namespace

std::wstring CGameEnvConfigMgr::GetFilePath() { return filePath_; }

bool CGameEnvConfigMgr::setConfig(const std::wstring& envId, const std::wstring& gameId,
                                  const std::wstring& channelName,
                                  const std::wstring& publishedGames) {
    if (!envId.empty()) {
        envId_ = PULIB::WStringToUtf8(envId);
    }
    if (!channelName.empty()) {
        channelName_ = PULIB::WStringToUtf8(channelName);
    }
    const bool result = setGameId(gameId);
    publishedGames_ = PULIB::WStringToUtf8(publishedGames);
    return result;
}

bool CGameEnvConfigMgr::setGameId(const std::wstring& gameId) {
    if (gameId.empty()) {
        return false;
    }
    std::string error;
    if (!parseGameId(gameId, gameId_, error)) {
        TIMBER_LOG(timber::Error, "setGameId fail,e:%s", error.c_str());
        return false;
    }
    return true;
}

std::wstring CGameEnvConfigMgr::configFileName() const {
    return std::to_wstring(gameId_) + L"_conf.dat";
}

bool CGameEnvConfigMgr::writeFile(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    if (gameId_ <= 0) {
        TIMBER_LOG(timber::Error, "gameId is invalid");
        return false;
    }
    filePath_ = path;
    std::string text;
    try {
        nlohmann::json config = {
            {"env_id", envId_},
            {"game_id", gameId_},
            {"channel_name", channelName_},
        };
        if (!publishedGames_.empty()) {
            config["published_games"] = ParsePublishedGames(publishedGames_);
        }
        text = config.dump();
    } catch (const nlohmann::json::exception& e) {
        TIMBER_LOG(timber::Error, "save {%lld}_conf.dat failed %s", static_cast<long long>(gameId_),
                   e.what());
        return false;
    }
    TIMBER_LOG(timber::Info, "save game config:%s", text.c_str());
    return WriteToFile(text, true);
}
