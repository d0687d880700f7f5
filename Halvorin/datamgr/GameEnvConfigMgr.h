// The game environment that the installer hands to the installed games.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// Holds the game environment given at start-up and writes it, at the end of
// an install, as the enciphered game configuration file configFileName() in
// the install folder:
//   {"channel_name":"...","env_id":"...","game_id":12,"published_games":[...]}
// (compact, members in key order; "published_games" only when a text was
// given, null when that text is not JSON or nests arrays and objects more
// than 64 levels deep).
//
// Filled on the GUI thread during start-up, written once by the install's
// finish task; the two never overlap. No lock.
class CGameEnvConfigMgr : public PULIB::CSingleSingleton<CGameEnvConfigMgr>,
                          public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CGameEnvConfigMgr>;

public:
    std::wstring GetFilePath() override;

    // Takes the non-empty env id and channel name, the game id (setGameId)
    // and the published-games JSON text (also when empty). Returns setGameId's
    // result; the other values are taken either way.
    [[nodiscard]] bool setConfig(const std::wstring& envId, const std::wstring& gameId,
                                 const std::wstring& channelName,
                                 const std::wstring& publishedGames);

    // gameId_ = the decimal number that starts the text ("12ab" => 12).
    // False, with gameId_ unchanged, for an empty text and for one that
    // starts with no number or one beyond 64 bits (logged).
    [[nodiscard]] bool setGameId(const std::wstring& gameId);

    // "<gameId_>_conf.dat": the file name is made from the number, never from
    // the text the script passed, so it cannot name another folder.
    [[nodiscard]] std::wstring configFileName() const;

    // Replaces the file at `path` with the configuration. False, writing
    // nothing, for an empty path or a game id not above 0, when the values
    // are not valid UTF-8, or when the write fails (the old file then stays).
    [[nodiscard]] bool writeFile(const std::wstring& path);

    std::string envId_;
    int64_t gameId_ = 0;
    std::string channelName_;
    std::string publishedGames_;  // JSON text

private:
    CGameEnvConfigMgr() = default;
    virtual ~CGameEnvConfigMgr() = default;

    std::wstring filePath_;
};
