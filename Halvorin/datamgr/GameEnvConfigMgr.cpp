#include "datamgr/GameEnvConfigMgr.h"

#include <nlohmann/json.hpp>
#include <string>

#include "datamgr/GameId.h"
#include "filelog/Timber.h"
#include "pulib/StringUtil.h"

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
            config["published_games"] = nlohmann::json::parse(publishedGames_, nullptr, false);
            if (config["published_games"].is_discarded()) {
                config["published_games"] = nullptr;
            }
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
