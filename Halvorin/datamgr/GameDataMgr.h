// The list of installed games that the launcher keeps in "gameinfo.dat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// One installed game as the launcher records it; the JSON key of each field
// is its name.
struct GameInfo {
    int64_t gameId = 0;
    std::string envId;
    int64_t appId = 0;
    std::string exeName;
    std::string installPath;
    int64_t versionCode = 0;
    std::string version;
    std::string linkName;
};

// Reads "gameinfo.dat" (enciphered JSON written by the launcher, only read
// here): {"gameInfos_": [{"gameId": 1, "exeName": "...", ...}, ...]}.
// Missing keys keep the field's default; other members are ignored.
//
// Used by the uninstaller: init on the GUI thread, then gameInfos_ is read
// there and on the uninstall task; the two never overlap. No lock.
class CGameDataMgr : public PULIB::CSingleSingleton<CGameDataMgr>, public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CGameDataMgr>;

public:
    std::wstring GetFilePath() override;

    // Reads the file at `path`. True when it could be read and deciphered and
    // was not empty, whatever the JSON held: text that is not JSON leaves
    // gameInfos_ as it was, and so does any element of the wrong shape (one
    // bad game discards the whole list; the error goes to stderr).
    [[nodiscard]] bool init(const std::wstring& path);

    std::vector<GameInfo> gameInfos_;

private:
    CGameDataMgr() = default;
    ~CGameDataMgr() = default;

    std::wstring filePath_;
};
